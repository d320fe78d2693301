#include "RegistryFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace velmorath::platform::posix {

namespace {

const QString Header = QStringLiteral("REGEDIT4");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits `"name"=data` or `@=data`; nullopt for anything else.
std::optional<std::pair<QString, QString>> splitValueLine(const QString &line)
{
    if (line.startsWith(QLatin1String("@="))) // the key's default value
        return std::pair{QStringLiteral("@"), line.mid(2)};
    if (!line.startsWith(QLatin1Char('"')))
        return std::nullopt;
    for (int i = 1; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\')) {
            ++i;
        } else if (line[i] == QLatin1Char('"')) {
            if (i + 1 >= line.size() || line[i + 1] != QLatin1Char('='))
                return std::nullopt;
            const auto name = RegistryFile::unquote(line.left(i + 1));
            if (!name)
                return std::nullopt;
            return std::pair{*name, line.mid(i + 2)};
        }
    }
    return std::nullopt;
}

} // namespace

QString RegistryFile::quote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

std::optional<QString> RegistryFile::unquote(const QString &data)
{
    if (data.size() < 2 || !data.startsWith(QLatin1Char('"')) || !data.endsWith(QLatin1Char('"')))
        return std::nullopt;
    QString text;
    for (int i = 1; i < data.size() - 1; ++i) {
        QChar c = data[i];
        if (c == QLatin1Char('\\')) {
            if (++i >= data.size() - 1)
                return std::nullopt;
            c = data[i];
        } else if (c == QLatin1Char('"')) {
            return std::nullopt;
        }
        text += c;
    }
    return text;
}

bool RegistryFile::load(const QString &fileName)
{
    header_.clear();
    keys_.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(QString::fromUtf8(file.readAll()));
    return file.error() == QFileDevice::NoError;
}

void RegistryFile::parse(const QString &text)
{
    Key *current = nullptr;
    QString pending; // a value continued on the next line with a trailing "\"
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!pending.isEmpty()) {
            line = pending + QLatin1Char('\n') + line;
            pending.clear();
        }
        if (line.endsWith(QLatin1Char('\\')) && !line.startsWith(QLatin1Char('['))) {
            pending = line;
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            addKey(line.mid(1, line.size() - 2));
            current = findKey(line.mid(1, line.size() - 2));
            continue;
        }
        if (!current) {
            if (!line.isEmpty() && line != Header)
                header_.append(line);
            continue;
        }
        if (line.isEmpty())
            continue;
        if (const auto value = splitValueLine(line))
            current->values.push_back({value->first, value->second});
        else
            current->values.push_back({QString(), line});
    }
    if (!pending.isEmpty() && current)
        current->values.push_back({QString(), pending});
}

QString RegistryFile::text() const
{
    QString text = Header + QLatin1Char('\n');
    for (const QString &line : header_)
        text += line + QLatin1Char('\n');
    for (const Key &key : keys_) {
        text += QLatin1String("\n[") + key.name + QLatin1String("]\n");
        for (const Value &value : key.values) {
            if (value.name.isEmpty())
                text += value.data + QLatin1Char('\n');
            else if (value.name == QLatin1String("@"))
                text += QLatin1String("@=") + value.data + QLatin1Char('\n');
            else
                text += quote(value.name) + QLatin1Char('=') + value.data + QLatin1Char('\n');
        }
    }
    return text;
}

bool RegistryFile::save(const QString &fileName) const
{
    QSaveFile file(fileName);
    // Unbuffered, so that a short write (disk full, size limit) shows in
    // write()'s count; a buffered flush can lose it and commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray bytes = text().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

RegistryFile::Key *RegistryFile::findKey(const QString &key)
{
    for (Key &k : keys_) {
        if (sameName(k.name, key))
            return &k;
    }
    return nullptr;
}

const RegistryFile::Key *RegistryFile::findKey(const QString &key) const
{
    return const_cast<RegistryFile *>(this)->findKey(key);
}

bool RegistryFile::hasKey(const QString &key) const
{
    return findKey(key) != nullptr;
}

void RegistryFile::addKey(const QString &key)
{
    if (!hasKey(key))
        keys_.push_back({key, {}});
}

// The key's unnamed value is written "@".
static QString storedName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

void RegistryFile::setString(const QString &key, const QString &valueName, const QString &value)
{
    const QString name = storedName(valueName);
    addKey(key);
    Key *k = findKey(key);
    for (Value &v : k->values) {
        if (!v.name.isEmpty() && sameName(v.name, name)) {
            v.data = quote(value);
            return;
        }
    }
    k->values.push_back({name, quote(value)});
}

const RegistryFile::Value *RegistryFile::findValue(const QString &key,
                                                   const QString &valueName) const
{
    const QString name = storedName(valueName);
    const Key *k = findKey(key);
    if (!k)
        return nullptr;
    for (const Value &v : k->values) {
        if (!v.name.isEmpty() && sameName(v.name, name))
            return &v;
    }
    return nullptr;
}

std::optional<QString> RegistryFile::string(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    return v ? unquote(v->data) : std::nullopt;
}

std::optional<RegistryFile::Type> RegistryFile::type(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    if (!v)
        return std::nullopt;
    return unquote(v->data) ? Type::String : Type::Other;
}

} // namespace velmorath::platform::posix
