/*
 * Holds one command record: a kind, an id, a name, a text value and, optionally, a byte payload
 * owned as a memory stream. The two factories build it, and GetSize reports its size.
 */
#include "engine/dtpCommand.h"

#include <utility>

TdtpCommand::TdtpCommand(uint8_t kind, int id, std::string name, std::string value)
    : Kind(kind), Id(id), Name(std::move(name)), Value(std::move(value))
{
}

TdtpCommand::TdtpCommand(uint8_t kind, int id, std::string name, std::string value,
                         std::unique_ptr<TMemoryStream> data)
    : Kind(kind), Id(id), Name(std::move(name)), Value(std::move(value)), Data(std::move(data))
{
    // The stream is rewound so that readers start at its first byte.
    if (Data) Data->SetPosition(0);
}

std::unique_ptr<TdtpCommand> TdtpCommand::Create(uint8_t kind, int id, std::string name, std::string value)
{
    return std::make_unique<TdtpCommand>(kind, id, std::move(name), std::move(value));
}

std::unique_ptr<TdtpCommand> TdtpCommand::CreateWithData(uint8_t kind, int id, std::string name,
                                                         std::string value, std::vector<uint8_t> data)
{
    return std::make_unique<TdtpCommand>(kind, id, std::move(name), std::move(value),
                                         std::make_unique<TMemoryStream>(std::move(data)));
}

size_t TdtpCommand::GetSize() const
{
    // The size is the name and value bytes plus a fixed 4, plus the payload's bytes when there is
    // a payload: name "ab" and value "xyz" with no data give 9.
    return Name.size() + 4 + Value.size() + (Data ? Data->Bytes().size() : 0);
}
