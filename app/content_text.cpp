// The copy takes the library's text as it is, so that it reads as the terminal tool's --text.
#include "app/content_text.h"

#include <QStringList>

namespace kelvaro {

namespace {

QByteArray PayloadOf(const ReadResult& result) {
  return QByteArray(reinterpret_cast<const char*>(result.payload.data()),
                    static_cast<qsizetype>(result.payload.size()));
}

}  // namespace

QString SymbolText(const ReadResult& result) {
  if (result.text) {
    return QString::fromUtf8(result.text->data(), static_cast<qsizetype>(result.text->size()));
  }
  return QString::fromLatin1(PayloadOf(result).toHex().toUpper());
}

QString ContentText(std::span<const ReadResult> results) {
  QStringList paragraphs;
  for (const ReadResult& result : results) paragraphs << SymbolText(result);
  return paragraphs.join(QStringLiteral("\n\n"));
}

QByteArray ContentBytes(std::span<const ReadResult> results) {
  QByteArray bytes;
  for (const ReadResult& result : results) bytes += PayloadOf(result);
  return bytes;
}

}  // namespace kelvaro
