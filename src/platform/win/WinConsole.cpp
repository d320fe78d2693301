#include "platform/Console.h"

#include <QByteArray>
#include <QStringDecoder>
#include <string>
#include <windows.h>

namespace velmorath::Console {

namespace {

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// Bytes from a pipe or a file: UTF-8 where they are valid UTF-8 (what an
// editor saves today), else the console's input code page, else the
// system's ANSI one.
QString decodeInput(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    const UINT codePage = GetConsoleCP() != 0 ? GetConsoleCP() : GetACP();
    const int size =
        MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.constData(), int(bytes.size()), wide.data(), size);
    return QString::fromStdWString(wide);
}

QString withoutLineEnd(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

bool interactive()
{
    return isConsole(GetStdHandle(STD_INPUT_HANDLE));
}

QString readLine()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (isConsole(in)) {
        // Typed text comes as UTF-16 whatever the code pages.
        std::wstring line;
        wchar_t buffer[256];
        DWORD read = 0;
        while (ReadConsoleW(in, buffer, DWORD(std::size(buffer)), &read, nullptr) && read > 0) {
            line.append(buffer, read);
            if (line.back() == L'\n')
                break;
        }
        return withoutLineEnd(QString::fromStdWString(line));
    }
    QByteArray bytes;
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(in, &byte, 1, &read, nullptr) && read == 1 && byte != '\n')
        bytes.append(byte);
    return withoutLineEnd(decodeInput(bytes));
}

QString readSecret(const QString &prompt)
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    // Echo is off before the prompt shows: nothing typed after it is seen.
    message(prompt);
    const QString line = readLine();
    SetConsoleMode(in, mode);
    // The Enter typed was not echoed either.
    message(QStringLiteral("\n"));
    return line;
}

void message(const QString &text)
{
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (isConsole(err)) {
        // UTF-16 straight to the console: its code page plays no part.
        const std::wstring wide = text.toStdWString();
        WriteConsoleW(err, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    WriteFile(err, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}

} // namespace velmorath::Console
