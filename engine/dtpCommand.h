#pragma once
// One undo or redo record: what a shape needs to go back one step. A property change keeps the old value as
// text under the property's name; a removed child keeps a packed copy of itself so it can be rebuilt.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Streams.h"

// A children-exchanged record's value is the two indexes, "i,j".
enum TdtpCommandKind : uint8_t {
    ckProperty = 0,
    ckChildAdded = 1,
    ckChildRemoved = 2,
    ckChildrenExchanged = 3
};

class TdtpCommand {
public:
    TdtpCommand(uint8_t kind, int id, std::string name, std::string value);
    // Data is owned by the command and rewound to its start.
    TdtpCommand(uint8_t kind, int id, std::string name, std::string value,
                std::unique_ptr<TMemoryStream> data);

    static std::unique_ptr<TdtpCommand> Create(uint8_t kind, int id, std::string name, std::string value);
    static std::unique_ptr<TdtpCommand> CreateWithData(uint8_t kind, int id, std::string name,
                                                       std::string value, std::vector<uint8_t> data);

    // The bytes the command holds, as counted against the undo list's limit.
    size_t GetSize() const;

    uint8_t Kind = ckProperty;
    // The target shape's identity in its document; 0 names no shape.
    int Id = 0;
    // Belongs to the same user action as the command before it.
    bool Grouped = false;
    std::string Name;
    std::string Value;
    std::unique_ptr<TMemoryStream> Data;
};
