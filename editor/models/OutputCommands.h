#pragma once
// The one-click outputs of the current page and printing: print the document, save the page as a PDF on the
// desktop and open it, send it as a JPEG with the desktop's mail program, or place it into a new
// word-processor document. The application menu saves a modified document before any export and goes on only
// once it is saved.

#include <string>
#include <string_view>

#include "editor/frame/ActionRows.h"
#include "editor/frame/EditorContext.h"
#include "editor/frame/ExportNames.h"

class TShellService;

// The send modes of ExportAndSend.
inline constexpr int kSendModeMail = 1;
inline constexpr int kSendModeDocument = 2;

// SendMailWithAttachment's results: handed to the mail program, no mail program, the program did not start.
inline constexpr int kMailSent = 0;
inline constexpr int kMailNoClient = -1;
inline constexpr int kMailFailed = 2;

TActionSpecs OutputActionSpecs();

// What a person is told when an output was written but no program on the desktop took it: where the file is,
// and that nothing opened it.
std::string NoPdfViewerText(const std::string& fileName);
std::string NoWordProcessorText(const std::string& document);
std::string NoMailProgramText(const std::string& picture);

// The print dialog and printing: Ctrl+P, the application menu's "Print..." and the quick button "Print Logo".
void PrintDocument(TEditorContext& ctx);
// The current page as a JPEG on the desktop, then mailed or placed into a document by the send mode.
void ExportAndSend(TEditorContext& ctx);
// The current page as a PDF on the desktop, then opened.
void ExportToPdf(TEditorContext& ctx);
// Hands a message to the desktop's mail program (xdg-email), whose compose window the user sends from;
// empty fields are left out. The sender is the mail program's own account.
int SendMailWithAttachment(TEditorContext& ctx, const std::string& subject, const std::string& body,
                           const std::string& toAddress, const std::string& toName,
                           const std::string& fromAddress, const std::string& fromName,
                           const std::string& attachment);
// Places the picture fileName (pictureWidth x pictureHeight pixels) into a new OpenDocument text beside it,
// at left, top (points) fitted into width x height keeping its aspect, and opens it with the desktop's word
// processor. Returns the document's path; opened tells whether a program took it. Raises when the document
// cannot be written.
std::string AddPictureToWordDocument(TShellService& shell, const std::string& fileName, int pictureWidth,
                                     int pictureHeight, int left, int top, int height, int width,
                                     bool& opened);
