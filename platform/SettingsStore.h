#pragma once
// The program's settings: named string values grouped under keys, kept in one INI file per user under the XDG
// config folder (Brightvane/Sigilcraft.conf). Keys are written as the program has always named them, levels
// separated by "\" ("Software\Brightvane\Sigilcraft\Recent Files"), and value names are kept exactly, so that
// every reader and writer of a value agrees on it.
//
// Each call opens the file afresh, as a registry key would be opened per routine: a value written by one part
// of the program is seen by the next reader. A store that cannot be written changes nothing and says so by
// its result; a store that cannot be read reads as empty. Nothing here throws.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The product key and its two sub-keys.
inline constexpr const char* ProductKey = "Software\\Brightvane\\Sigilcraft";
inline constexpr const char* RecentFilesKey = "Software\\Brightvane\\Sigilcraft\\Recent Files";
inline constexpr const char* ProjectKey = "Software\\Brightvane\\Sigilcraft\\Project";
// The count of recent projects under RecentFilesKey; the entries are "1".."n", "C1".."Cn" and "D1".."Dn".
inline constexpr const char* MruCountValue = "mrucount";

class TSettingsStore {
public:
    // The store of the current user: <XDG config folder>/Brightvane/Sigilcraft.conf, worked out from the
    // environment at the moment of the call.
    TSettingsStore();
    explicit TSettingsStore(std::string fileName);

    static std::string DefaultFileName();
    const std::string& FileName() const { return FFileName; }

    // False when the file exists but cannot be read or parsed; a missing file is an empty, readable store.
    bool CanRead() const;
    // True when a write would reach the file (creating its folder and the file itself when missing).
    bool CanWrite() const;

    // A file that exists but cannot be read as settings (damaged, not text, lines that are no settings) is
    // renamed to "<file>.broken" (or "<file>.broken-2" and on when that is taken), so that the program starts
    // afresh beside it instead of reading junk as values and writing it back. Unreadable tells whether the
    // file was such a file; AsideName is its new name, '' when it could not be renamed.
    struct TSetAside {
        bool Unreadable = false;
        std::string AsideName;
    };
    TSetAside SetAsideIfUnreadable() const;

    bool KeyExists(std::string_view key) const;
    bool ValueExists(std::string_view key, std::string_view name) const;
    // '' when the value, its key or the whole store is missing or unreadable.
    std::string ReadString(std::string_view key, std::string_view name) const;
    // The values of names under key, in their order, from one reading of the file ('' for a value that is
    // missing or whose name is not valid).
    std::vector<std::string> ReadStrings(std::string_view key, std::span<const std::string> names) const;
    // The names of the values directly under key, in no particular order.
    std::vector<std::string> ValueNames(std::string_view key) const;

    // Each returns False, leaving the file exactly as it was, when the store cannot be written.
    bool WriteString(std::string_view key, std::string_view name, std::string_view value);
    // Every (name, value) under key in one write of the file: all of them or, when any name is not valid or
    // the store cannot be written, none.
    bool WriteStrings(std::string_view key, std::span<const std::pair<std::string, std::string>> values);
    // As WriteStrings, the values under key being exactly these afterwards: every other value of key goes in
    // the same write. Sub-keys stay.
    bool ReplaceStrings(std::string_view key, std::span<const std::pair<std::string, std::string>> values);
    bool DeleteValue(std::string_view key, std::string_view name);
    // Removes the key with every value and sub-key below it.
    bool DeleteKey(std::string_view key);

private:
    std::string FFileName;
};
