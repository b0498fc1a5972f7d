// The copy takes the library's text as it is, so that it reads as the terminal tool's --text,
// and a document's fields as --fields gives them.
#include "app/content_text.h"

#include <QStringList>

#include "documents/document_text.h"

namespace kelvaro {

namespace {

QByteArray PayloadOf(const ReadResult& result) {
  return QByteArray(reinterpret_cast<const char*>(result.payload.data()),
                    static_cast<qsizetype>(result.payload.size()));
}

}  // namespace

QString SymbolText(const ReadResult& result) {
  if (result.document) {
    QString lines = QString::fromStdString(DocumentFieldLines(*result.document));
    if (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
    return lines;
  }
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
