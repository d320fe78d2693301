#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velmorath::platform::posix {

// A text file in the registry editor's export format standing in for
// HKEY_CURRENT_USER:
//
//   REGEDIT4
//
//   [Control Panel\Desktop]
//   "TileWallpaper"="0"
//   "Wallpaper"="C:\\windows\\nuvens.bmp"
//
// Key and value names are matched without regard to case, as in the
// registry. Every line the store does not write itself (blank lines,
// comments, values of other types, headers of keys repeated in another case)
// is kept byte for byte as it was read, whatever its encoding and line end;
// what the store writes itself is UTF-8, with the file's line end. Where a
// key or value appears more than once, the last one counts, as when the file
// is imported.
class RegistryFile {
public:
    enum class Type { String, Other };
    struct Value {
        QString name;    // empty for a line kept as read
        QByteArray line; // the line as in the file (continuations included),
                         // without its final LF (but with a CR before it)
    };
    struct Key {
        QString name;
        QByteArray line; // "[name]" as in the file
        std::vector<Value> values;
    };

    // Reads the file; a missing or empty file is an empty store. False when the file
    // exists but cannot be read.
    bool load(const QString &fileName);
    // Replaces the file whole (through a temporary file and a rename), so it
    // is never left half written, readable by its owner only. False on
    // failure, the old file intact.
    bool save(const QString &fileName) const;

    bool hasKey(const QString &key) const;
    void addKey(const QString &key);
    // Sets a string value, creating the key when missing.
    void setString(const QString &key, const QString &name, const QString &value);
    std::optional<QString> string(const QString &key, const QString &name) const;
    std::optional<Type> type(const QString &key, const QString &name) const;

    QByteArray bytes() const;
    void parse(const QByteArray &bytes);

    static QString quote(const QString &text);
    static std::optional<QString> unquote(const QString &data);

private:
    Key *lastKey(const QString &key);
    Value *findValue(const QString &key, const QString &name);
    const Value *findValue(const QString &key, const QString &name) const;
    QByteArray lineEnd() const;

    // Lines before the first key, "REGEDIT4" included.
    QList<QByteArray> header_{QByteArrayLiteral("REGEDIT4")};
    std::vector<Key> keys_;   // in file order, a key written twice twice
    QByteArray unterminated_; // the last line, when no LF ends it
};

} // namespace velmorath::platform::posix
