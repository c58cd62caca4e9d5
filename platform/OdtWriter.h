#pragma once
// A small OpenDocument text writer: a one-page document holding one JPEG picture at a place on the page,
// fitted into a box keeping its aspect. The word processors of the desktop open such files.

#include <string>

// Where the picture goes, in points from the page's top-left corner, and the box it is fitted into.
struct TOdtPicturePlace {
    double Left = 20;
    double Top = 20;
    double BoxWidth = 200;
    double BoxHeight = 300;
};

// The size of a pictureWidth x pictureHeight picture fitted into boxWidth x boxHeight keeping its aspect
// (points); 0 x 0 for an empty picture or box.
struct TOdtSize {
    double Width = 0;
    double Height = 0;
};
TOdtSize FitIntoBox(int pictureWidth, int pictureHeight, double boxWidth, double boxHeight);

// folder/stem.extension, or the first of folder/stem (2).extension, (3), ... that does not exist yet.
std::string FirstFreeFileName(const std::string& folder, const std::string& stem,
                              const std::string& extension);

// Writes an OpenDocument text holding the JPEG jpegFile (pictureWidth x pictureHeight pixels) at place,
// beside the JPEG under the first free name of its stem with ".odt", and returns that name. The document is
// written to a temporary file first and takes its name only when complete, never over an existing file.
// Raises with the reason when the JPEG cannot be read or the document cannot be written.
std::string WriteOdtBesidePicture(const std::string& jpegFile, int pictureWidth, int pictureHeight,
                                  const TOdtPicturePlace& place);
