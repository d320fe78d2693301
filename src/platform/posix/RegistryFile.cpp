/*
 * Holds a REGEDIT4 text as raw lines grouped under their keys, so that lines nobody changed are
 * saved byte for byte. parse() sorts the lines into header, keys and values, the lookups search
 * these, addKey() and setString() edit or insert lines, and bytes() joins them again for save().
 * Names compare without regard to case, and where a key or value occurs twice the last one counts.
 * A load has to come before edits, since they take the line ending from the first line held.
 */
#include "RegistryFile.h"

#include "common/PrivateFile.h"

#include <QFile>
#include <QSaveFile>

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
    // Looks for the closing quote; a backslash skips the character after it. In `"a\"=b"="c"` the
    // escaped quote is passed over, giving the name a"=b and the data "c".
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
    // Backslashes come first: in the other order, the ones added before quotes would be doubled as
    // well.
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
            // Here the backslash has escaped the closing quote, as in `"ab\"`, so the string is
            // not complete.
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
    QFile file(fileName);
    // A file that does not exist is an empty store, not an error, so that a first save can create
    // it.
    if (!file.exists()) {
        parse(QByteArray());
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll());
    // After a read error the parsed lines may be cut short; false keeps the caller from saving
    // them over the file.
    return file.error() == QFileDevice::NoError;
}

// Only hex data is wrapped onto further lines, each but the last ending in
// "\"; a string or a comment that ends in "\\" continues nothing.
static bool continues(const QString &line, const std::optional<QString> &data)
{
    return data && data->startsWith(QLatin1String("hex"), Qt::CaseInsensitive) &&
           line.endsWith(QLatin1Char('\\'));
}

static bool isKeyLine(const QString &line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

void RegistryFile::parse(const QByteArray &bytes)
{
    header_.clear();
    keys_.clear();
    unterminated_.clear();
    // Even an empty file gets a header line, so header_ and keys_ are not both empty after
    // parsing; lineEnd() and addKey() rely on that.
    if (bytes.isEmpty()) {
        header_.append(Header.toUtf8());
        return;
    }
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // after the last line end
    else
        unterminated_ = lines.last();
    Key *current = nullptr;
    bool continued = false;
    for (const QByteArray &raw : lines) {
        const QString line = decoded(raw);
        // A key line ends a continuation even after a trailing backslash, so an unfinished hex
        // value cannot swallow the key that follows. Otherwise the raw line joins the value before
        // it, which exists because only a value line sets continued.
        if (continued && !isKeyLine(line)) {
            current->values.back().line += '\n' + raw;
            continued = line.endsWith(QLatin1Char('\\'));
            continue;
        }
        continued = false;
        if (isKeyLine(line)) {
            keys_.push_back({line.mid(1, line.size() - 2), raw, {}});
            // Adding a key can move the others in memory, so the pointer is taken anew after each
            // addition.
            current = &keys_.back();
        } else if (!current) {
            header_.append(raw);
        } else {
            // Blank lines, comments and other lines that do not split are kept as values with an
            // empty name: they hold their place in the file, and findValue() passes over them.
            const auto value = splitValueLine(line);
            current->values.push_back({value ? value->first : QString(), raw});
            continued = continues(line, value ? std::optional(value->second) : std::nullopt);
        }
    }
}

// The last line must match the unterminated one as a whole, hence the newline in front: without
// it, an unterminated `b` would also match a last line `ab`.
QByteArray RegistryFile::bytes() const
{
    QByteArray out;
    for (const QByteArray &line : header_)
        out += line + '\n';
    for (const Key &key : keys_) {
        out += key.line + '\n';
        for (const Value &value : key.values)
            out += value.line + '\n';
    }
    // A file read without a final LF keeps it off while its last line stays last.
    if (!unterminated_.isEmpty() && out.endsWith(unterminated_ + '\n') &&
        (out.size() == unterminated_.size() + 1 || out.endsWith('\n' + unterminated_ + '\n')))
        out.chop(1);
    return out;
}

QByteArray RegistryFile::lineEnd() const
{
    // Only the CR is returned, since bytes() adds the LF. The first line decides for all new
    // lines, even in a file with mixed endings.
    const QByteArray &first = header_.isEmpty() ? keys_.front().line : header_.first();
    return first.endsWith('\r') ? QByteArrayLiteral("\r") : QByteArray();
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
    // The old file stays in place until this commit; the failures above leave its content as it
    // was.
    return file.commit();
}

// The pointer leads into keys_ and holds only until a key is added.
RegistryFile::Key *RegistryFile::lastKey(const QString &key)
{
    Key *found = nullptr;
    for (Key &k : keys_) {
        if (sameName(k.name, key))
            found = &k;
    }
    return found;
}

bool RegistryFile::hasKey(const QString &key) const
{
    return const_cast<RegistryFile *>(this)->lastKey(key) != nullptr;
}

void RegistryFile::addKey(const QString &key)
{
    if (hasKey(key))
        return;
    const QByteArray end = lineEnd();
    // A blank line before the new key, as the registry editor writes them.
    if (keys_.empty()) {
        // With no keys there is at least one header line, which parse() sees to.
        if (!decoded(header_.last()).isEmpty())
            header_.append(end);
    } else {
        Key &previous = keys_.back();
        const QByteArray &last =
            previous.values.empty() ? previous.line : previous.values.back().line;
        // The blank line belongs to the previous key as a nameless value, which is why setString()
        // steps back over such lines.
        if (!decoded(last).isEmpty())
            previous.values.push_back({QString(), end});
    }
    keys_.push_back({key, (QLatin1Char('[') + key + QLatin1Char(']')).toUtf8() + end, {}});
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
    // An existing value keeps its place, the spelling of its name and its own line ending. Its
    // whole line is replaced, so a hex value wrapped over several lines becomes one string line.
    if (Value *v = findValue(key, name)) {
        const QByteArray end = v->line.endsWith('\r') ? QByteArrayLiteral("\r") : QByteArray();
        v->line = valueLine(v->name, value) + end;
        return;
    }
    addKey(key);
    // After the key's last line that is not blank, before the blank lines
    // that part it from the next key.
    std::vector<Value> &values = lastKey(key)->values;
    // For a key holding `"a"="1"` and then a blank line, this stops just after the first, and the
    // new value goes between the two.
    auto at = values.end();
    while (at != values.begin() && decoded(std::prev(at)->line).isEmpty())
        --at;
    values.insert(at, {name, valueLine(name, value) + lineEnd()});
}

// Goes through every section of that name, not just the last, so a value is found wherever it
// stands; the last match wins.
RegistryFile::Value *RegistryFile::findValue(const QString &key, const QString &valueName)
{
    const QString name = storedName(valueName);
    Value *found = nullptr;
    for (Key &k : keys_) {
        if (!sameName(k.name, key))
            continue;
        for (Value &v : k.values) {
            if (!v.name.isEmpty() && sameName(v.name, name))
                found = &v;
        }
    }
    return found;
}

const RegistryFile::Value *RegistryFile::findValue(const QString &key,
                                                   const QString &valueName) const
{
    return const_cast<RegistryFile *>(this)->findValue(key, valueName);
}

// Gives nothing both for a missing value and for one that is not a quoted string; type() tells the
// two apart.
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
    // Unquoted data such as dword:00000001 counts as Other, and so does a string with broken
    // quoting.
    return data && unquote(*data) ? Type::String : Type::Other;
}

} // namespace velmorath::platform::posix
