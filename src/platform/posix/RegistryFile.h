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
// registry. Values of other types and lines the store does not understand
// are kept byte for byte as they were read, whatever their encoding; what the
// store writes itself is UTF-8.
class RegistryFile {
public:
    enum class Type { String, Other };
    struct Value {
        QString name;    // empty for a line kept as read
        QByteArray line; // the line as in the file (continuations included),
                         // without its final LF
    };
    struct Key {
        QString name;
        QByteArray line; // "[name]" as in the file
        std::vector<Value> values;
    };

    // Reads the file; a missing file is an empty store. False when the file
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
    Key *findKey(const QString &key);
    const Key *findKey(const QString &key) const;
    const Value *findValue(const QString &key, const QString &name) const;

    QList<QByteArray> header_; // lines before the first key
    std::vector<Key> keys_;
};

} // namespace velmorath::platform::posix
