#pragma once
// The user's folders and the small file-system services built on them. Paths are UTF-8 text with "/" between
// levels (PathDelim); a folder path that a routine hands out for others to append to ends with PathDelim.

#include <string>
#include <string_view>
#include <vector>

inline constexpr char PathDelim = '/';

// Numbers of the special folders the program asks for.
inline constexpr int kFolderDesktop = 16;
inline constexpr int kFolderAppData = 26;
inline constexpr int kFolderCommonAppData = 35;

// The folder for a special-folder number, without a trailing PathDelim: kFolderAppData is the user's data
// folder (XDG_DATA_HOME); kFolderCommonAppData, the content shared by all users, is the same per-user folder,
// because a normal user has no writable folder shared with others; kFolderDesktop is the desktop. Raises
// Exception "Could not determine path" for any other number or when the folder cannot be told.
std::string GetSpecialFolder(int folder);

// The user's documents folder; the home folder when there is no documents folder on disk; '' when neither
// exists.
std::string GetPersonalFolder();
// The user's pictures folder; '' when none is known.
std::string GetMyPicturesFolder();
// The folder of the running program file, with a trailing PathDelim.
std::string GetProgramFolder();
// The folder of the files that ship with the program (help, tips, slogans, pictures, content), with a
// trailing PathDelim: "<prefix>/share/sigilcraft/" for a program installed in "<prefix>/bin", else the
// program's own folder (a build tree keeps them beside the executable).
std::string GetProgramDataFolder();

// Removes one trailing PathDelim.
std::string StripTrailingBackslash(std::string_view path);

// Creates a folder and every missing parent; one trailing PathDelim is ignored. True when the path is not
// empty and the folder exists or was made, and for the root folder; False for an empty path or when a level
// cannot be made (a file in the way, no right to write).
bool ForceFolders(std::string_view path);

// The bare names matched by Mask (a folder path, PathDelim and a wildcard pattern such as "*.*" or
// "TB_*.png", compared without regard to letter case; "*.*" matches every name), in the order the file system
// gives them, never "." or "..". With FoldersOnly the sub-folders; otherwise the files, and with Prefix "TB_"
// only the files whose name begins with "TB_" (any other Prefix is ignored). A folder that cannot be read
// gives an empty list.
std::vector<std::string> ListFolderEntries(std::string_view mask, bool foldersOnly, std::string_view prefix);
// Every file matched by Mask whose name does not begin with "TB_".
std::vector<std::string> ListFilesExceptThumbnails(std::string_view mask);
