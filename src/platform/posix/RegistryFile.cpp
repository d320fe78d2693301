#include "RegistryFile.h"

#include "common/PrivateFile.h"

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

// The text of a line for reading its name and data; the bytes stay as they are.
QString decoded(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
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
    parse(file.readAll());
    return file.error() == QFileDevice::NoError;
}

void RegistryFile::parse(const QByteArray &bytes)
{
    Key *current = nullptr;
    std::optional<QByteArray> pending; // a value continued on the next line with a trailing "\"
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line end
    for (QByteArray raw : lines) {
        if (pending) {
            raw = *pending + '\n' + raw;
            pending.reset();
        }
        const QString line = decoded(raw);
        if (line.endsWith(QLatin1Char('\\')) && !line.startsWith(QLatin1Char('['))) {
            pending = raw;
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2);
            if (!hasKey(name))
                keys_.push_back({name, raw, {}});
            current = findKey(name);
            continue;
        }
        if (!current) {
            if (!line.isEmpty() && line != Header)
                header_.append(raw);
            continue;
        }
        if (line.isEmpty())
            continue;
        const auto value = splitValueLine(line);
        current->values.push_back({value ? value->first : QString(), raw});
    }
    if (pending && current)
        current->values.push_back({QString(), *pending});
}

QByteArray RegistryFile::bytes() const
{
    QByteArray out = Header.toUtf8() + '\n';
    for (const QByteArray &line : header_)
        out += line + '\n';
    for (const Key &key : keys_) {
        out += '\n' + key.line + '\n';
        for (const Value &value : key.values)
            out += value.line + '\n';
    }
    return out;
}

bool RegistryFile::save(const QString &fileName) const
{
    if (!PrivateFile::prepare(fileName))
        return false;
    QSaveFile file(fileName);
    // Unbuffered, so that a short write (disk full, size limit) shows in
    // write()'s count; a buffered flush can lose it and commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray out = bytes();
    if (file.write(out) != out.size()) {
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
        keys_.push_back({key, (QLatin1Char('[') + key + QLatin1Char(']')).toUtf8(), {}});
}

// The key's unnamed value is written "@".
static QString storedName(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

static QByteArray valueLine(const QString &name, const QString &value)
{
    const QString left = name == QLatin1String("@") ? name : RegistryFile::quote(name);
    return (left + QLatin1Char('=') + RegistryFile::quote(value)).toUtf8();
}

// The data right of "=" of a value line, as text.
static std::optional<QString> dataOf(const RegistryFile::Value &value)
{
    if (const auto split = splitValueLine(decoded(value.line)))
        return split->second;
    return std::nullopt;
}

void RegistryFile::setString(const QString &key, const QString &valueName, const QString &value)
{
    const QString name = storedName(valueName);
    addKey(key);
    Key *k = findKey(key);
    for (Value &v : k->values) {
        if (!v.name.isEmpty() && sameName(v.name, name)) {
            v.line = valueLine(v.name, value);
            return;
        }
    }
    k->values.push_back({name, valueLine(name, value)});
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
    const auto data = v ? dataOf(*v) : std::nullopt;
    return data ? unquote(*data) : std::nullopt;
}

std::optional<RegistryFile::Type> RegistryFile::type(const QString &key, const QString &name) const
{
    const Value *v = findValue(key, name);
    if (!v)
        return std::nullopt;
    const auto data = dataOf(*v);
    return data && unquote(*data) ? Type::String : Type::Other;
}

} // namespace velmorath::platform::posix
