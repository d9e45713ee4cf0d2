#pragma once
// The one place where text crosses between UTF-8 (inside) and cp949 (database,
// INI files, old files).
#include <QByteArray>
#include <QString>

#include "core/error.h"

namespace vimbo::codec {

// Raised when a text has no cp949 form. message() is the Korean text for the user.
class EncodingError : public Error {
public:
    EncodingError(const QString& field, QChar offending);
    const QString& message() const { return userMessage(); }
};

// Raised when a value is longer than its column allows (bytes of cp949).
class TooLongError : public Error {
public:
    TooLongError(const QString& field, int bytes, int limit);
    const QString& message() const { return userMessage(); }
};

// Encodes to cp949; throws EncodingError naming `field` when a character has no form.
QByteArray toCp949(const QString& text, const QString& field = QString());
// The text with every character that has no cp949 form (and the U+FFFD of an
// undecodable byte) replaced: for text the program writes itself, which must
// not fail on a stored name it only repeats.
QString storableText(const QString& text, QChar replacement = QLatin1Char('?'));
// Decodes cp949; invalid bytes become U+FFFD and are counted in *invalid.
QString fromCp949(const QByteArray& bytes, int* invalid = nullptr);
QString fromCp949(const char* data, int size, int* invalid = nullptr);

// Length of the cp949 form in bytes (characters without a form count as 2).
int byteLength(const QString& text);
// Cuts to at most maxBytes of cp949 without splitting a character.
QString cutToBytes(const QString& text, int maxBytes);
// Throws TooLongError when the cp949 form of text is longer than maxBytes.
void checkLength(const QString& text, int maxBytes, const QString& field);

}  // namespace vimbo::codec
