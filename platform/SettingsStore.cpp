#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

namespace {

// QSettings takes "/" (and "\") as level separators; registry-style key paths use "\".
QString GroupOf(std::string_view key)
{
    QString group = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/'))) group.chop(1);
    return group;
}

// A value name holding a separator would address another key; such names are never valid.
bool ValidName(std::string_view name)
{
    return !name.empty() && name.find_first_of("/\\") == name.npos;
}

QString NameOf(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// A value the user edited by hand may parse as a list ("a, b"); it reads back as the text it was.
std::string ToText(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

// Whether the file holds only what a settings file holds: UTF-8 text whose lines are blank, comments,
// [sections] or name=value pairs. QSettings itself skips lines it cannot read without a word, and writes what
// it made of the rest back over them.
bool HoldsSettings(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    for (const QString& row : text.split(QLatin1Char('\n'))) {
        const QString line = row.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        for (const QChar c : line)
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) return false;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) continue;
        if (line.indexOf(QLatin1Char('=')) <= 0) return false;
    }
    return true;
}

// A store that can be read: the file answers, parses, and holds nothing but settings.
bool Sound(const QString& fileName, const QSettings& settings)
{
    return settings.status() == QSettings::NoError && HoldsSettings(fileName);
}

}  // namespace

TSettingsStore::TSettingsStore() : FFileName(DefaultFileName()) {}

TSettingsStore::TSettingsStore(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TSettingsStore::DefaultFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QStringLiteral("/Brightvane/Sigilcraft.conf")).toStdString();
}

// The file is asked directly as well: QSettings may answer from its in-process copy of a file that has since
// become unreadable.
bool TSettingsStore::CanRead() const
{
    const QFileInfo file(QString::fromStdString(FFileName));
    if (file.exists() && !file.isReadable()) return false;
    const QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    return Sound(QString::fromStdString(FFileName), settings);
}

bool TSettingsStore::CanWrite() const
{
    const QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    return Sound(QString::fromStdString(FFileName), settings) && settings.isWritable();
}

TSettingsStore::TSetAside TSettingsStore::SetAsideIfUnreadable() const
{
    const QString name = QString::fromStdString(FFileName);
    if (!QFileInfo::exists(name) || CanRead()) return {};
    for (int n = 1; n < 100; ++n) {
        const QString aside =
            name + QStringLiteral(".broken") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (QFileInfo::exists(aside)) continue;
        if (!QFile::rename(name, aside)) break;
        return {true, aside.toStdString()};
    }
    return {true, {}};
}

bool TSettingsStore::KeyExists(std::string_view key) const
{
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    const QString group = GroupOf(key);
    if (group.isEmpty()) return true;
    const qsizetype cut = group.lastIndexOf(QLatin1Char('/'));
    settings.beginGroup(cut < 0 ? QString() : group.left(cut));
    return settings.childGroups().contains(group.mid(cut + 1));
}

bool TSettingsStore::ValueExists(std::string_view key, std::string_view name) const
{
    if (!ValidName(name)) return false;
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    settings.beginGroup(GroupOf(key));
    return settings.contains(NameOf(name));
}

std::string TSettingsStore::ReadString(std::string_view key, std::string_view name) const
{
    if (!ValidName(name) || !CanRead()) return {};
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    settings.beginGroup(GroupOf(key));
    return ToText(settings.value(NameOf(name)));
}

std::vector<std::string> TSettingsStore::ReadStrings(std::string_view key, std::span<const std::string> names) const
{
    std::vector<std::string> values(names.size());
    if (!CanRead()) return values;
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    settings.beginGroup(GroupOf(key));
    for (size_t i = 0; i < names.size(); ++i)
        if (ValidName(names[i])) values[i] = ToText(settings.value(NameOf(names[i])));
    return values;
}

std::vector<std::string> TSettingsStore::ValueNames(std::string_view key) const
{
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    settings.beginGroup(GroupOf(key));
    std::vector<std::string> names;
    for (const QString& name : settings.childKeys()) names.push_back(name.toStdString());
    return names;
}

// Writability is checked before anything is set: QSettings keeps a change it could not save in a cache
// shared by every QSettings object on the same file, so a failed write would otherwise still be read back.
bool TSettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value)
{
    if (!ValidName(name)) return false;
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    if (!Sound(settings.fileName(), settings) || !settings.isWritable()) return false;
    settings.beginGroup(GroupOf(key));
    settings.setValue(NameOf(name), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

namespace {

bool WriteValues(const std::string& fileName, std::string_view key,
                 std::span<const std::pair<std::string, std::string>> values, bool replace)
{
    for (const auto& [name, value] : values)
        if (!ValidName(name)) return false;
    QSettings settings(QString::fromStdString(fileName), QSettings::IniFormat);
    if (!Sound(settings.fileName(), settings) || !settings.isWritable()) return false;
    settings.beginGroup(GroupOf(key));
    if (replace)
        for (const QString& name : settings.childKeys()) settings.remove(name);
    for (const auto& [name, value] : values) settings.setValue(NameOf(name), QString::fromStdString(value));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace

bool TSettingsStore::WriteStrings(std::string_view key,
                                  std::span<const std::pair<std::string, std::string>> values)
{
    return WriteValues(FFileName, key, values, false);
}

bool TSettingsStore::ReplaceStrings(std::string_view key,
                                    std::span<const std::pair<std::string, std::string>> values)
{
    return WriteValues(FFileName, key, values, true);
}

bool TSettingsStore::DeleteValue(std::string_view key, std::string_view name)
{
    if (!ValidName(name)) return false;
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    if (!Sound(settings.fileName(), settings) || !settings.isWritable()) return false;
    settings.beginGroup(GroupOf(key));
    settings.remove(NameOf(name));
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool TSettingsStore::DeleteKey(std::string_view key)
{
    const QString group = GroupOf(key);
    if (group.isEmpty()) return false;
    QSettings settings(QString::fromStdString(FFileName), QSettings::IniFormat);
    if (!Sound(settings.fileName(), settings) || !settings.isWritable()) return false;
    settings.remove(group);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
