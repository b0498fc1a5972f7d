// Every field keeps its value as the payload holds it; the typed forms come beside it, only where
// the field has one, so that a reader can rely on "value" alone.
#include "cli/document_json.h"

#include "cli/json_writer.h"
#include "documents/document_text.h"

namespace kelvaro::cli {

namespace {

// A negative bound is written as null, so a range open at one end still gives two entries; 0 is
// written as 0.
std::string Bound(std::int32_t value) {
  return value < 0 ? "null" : std::to_string(value);
}

// The members up to "personal" are written for every field. Each optional part after them brings
// its own leading comma, so any of them can be left out without breaking the object.
std::string FieldJson(const DocumentField& field, DocumentKind kind) {
  std::string out = "{\"id\":" + JsonString(field.id) + ",\"name\":" + JsonString(field.name) +
                    ",\"value\":" + JsonString(field.value);
  // The else branch takes every kind but AAMVA, so a field carries either "subfile" or "leg",
  // never both.
  if (kind == DocumentKind::kAamva) {
    out += ",\"subfile\":" + JsonString(field.subfile);
  } else {
    out += ",\"leg\":" + std::to_string(field.leg);
  }
  out += ",\"personal\":";
  out += field.personal ? "true" : "false";
  if (field.date) out += ",\"date\":" + JsonString(IsoDate(*field.date));
  if (field.dayOfYear) out += ",\"dayOfYear\":" + std::to_string(*field.dayOfYear);
  if (field.sex) out += ",\"sex\":" + JsonString(SexName(*field.sex));
  if (field.height) {
    out += ",\"height\":{\"value\":" + std::to_string(field.height->value) +
           ",\"unit\":" + JsonString(LengthUnitName(field.height->unit)) + "}";
  }
  if (field.eyeColour) out += ",\"eyeColour\":" + JsonString(EyeColourName(*field.eyeColour));
  if (field.weightRange) {
    const WeightRange& range = *field.weightRange;
    // With minPounds at -1 and maxPounds at 70, "pounds" reads [null,70].
    out += ",\"weightRange\":{\"code\":" + std::to_string(range.code) + ",\"pounds\":[" +
           Bound(range.minPounds) + "," + Bound(range.maxPounds) + "],\"kilograms\":[" +
           Bound(range.minKilograms) + "," + Bound(range.maxKilograms) + "]}";
  }
  if (field.pounds) out += ",\"pounds\":" + std::to_string(*field.pounds);
  if (!field.bytes.empty()) out += ",\"hex\":" + JsonString(ShownValue(field));
  out += '}';
  return out;
}

}  // namespace

std::string DocumentJson(const std::optional<Document>& shown, bool mask) {
  if (!shown) return "null";
  // Masking makes a new document before anything is written, so the fields, the problems and the
  // expiry below all come from the masked one, and the caller's document stays as it was.
  const Document document = mask ? MaskPersonalData(*shown) : *shown;
  std::string out = "{\"kind\":" + JsonString(DocumentKindName(document.kind)) + ",\"version\":";
  out += document.version ? std::to_string(*document.version) : "null";
  if (document.kind == DocumentKind::kAamva) {
    out += ",\"issuer\":" + JsonString(document.issuer) + ",\"jurisdictionVersion\":";
    out += document.jurisdictionVersion ? std::to_string(*document.jurisdictionVersion) : "null";
  }
  out += ",\"fields\":[";
  for (std::size_t i = 0; i < document.fields.size(); ++i) {
    if (i > 0) out += ',';
    out += FieldJson(document.fields[i], document.kind);
  }
  out += "],\"checked\":[";
  for (std::size_t i = 0; i < document.checked.size(); ++i) {
    if (i > 0) out += ',';
    out += JsonString(DocumentCheckName(document.checked[i]));
  }
  out += "],\"problems\":[";
  for (std::size_t i = 0; i < document.problems.size(); ++i) {
    const DocumentProblem& problem = document.problems[i];
    if (i > 0) out += ',';
    // Unlike in the fields, "leg" is written here for every kind of document.
    out += "{\"check\":" + JsonString(DocumentCheckName(problem.check)) +
           ",\"id\":" + JsonString(problem.id) + ",\"leg\":" + std::to_string(problem.leg) +
           ",\"text\":" + JsonString(ProblemText(problem)) + '}';
  }
  out += "]";
  if (document.kind == DocumentKind::kAamva) {
    out += ",\"expired\":";
    // The optional is tested first and its bool second: a held false gives "false", and only an
    // empty optional gives "null". For other kinds the key is absent altogether.
    out += document.expired ? (*document.expired ? "true" : "false") : "null";
    out += ",\"age\":";
    out += document.age ? std::to_string(*document.age) : "null";
  }
  out += '}';
  return out;
}

}  // namespace kelvaro::cli
