// Version 1 (the 2000 standard) named its elements differently from every later version: it kept
// separate mailing and residence addresses, a full name, and its own alias and permit elements.
// From version 2 on the set only grows; version 4 split the given names into first and middle.
#include "documents/aamva_elements.h"

#include <algorithm>
#include <array>

namespace kelvaro::documents {

namespace {

using T = ElementType;
constexpr bool kPersonal = true;

constexpr ElementInfo kVersion1[] = {
    {"DAA", "Full name", T::kText, kPersonal},
    {"DAB", "Family name", T::kText, kPersonal},
    {"DAC", "First name", T::kText, kPersonal},
    {"DAD", "Middle name", T::kText, kPersonal},
    {"DAE", "Name suffix", T::kText, kPersonal},
    {"DAF", "Name prefix", T::kText, kPersonal},
    {"DAG", "Mailing street", T::kText, kPersonal},
    {"DAH", "Mailing street 2", T::kText, kPersonal},
    {"DAI", "Mailing city", T::kText, kPersonal},
    {"DAJ", "Mailing jurisdiction", T::kText, false},
    {"DAK", "Mailing postal code", T::kText, kPersonal},
    {"DAL", "Residence street", T::kText, kPersonal},
    {"DAM", "Residence street 2", T::kText, kPersonal},
    {"DAN", "Residence city", T::kText, kPersonal},
    {"DAO", "Residence jurisdiction", T::kText, false},
    {"DAP", "Residence postal code", T::kText, kPersonal},
    {"DAQ", "Licence number", T::kText, kPersonal},
    {"DAR", "Class", T::kText, false},
    {"DAS", "Restrictions", T::kText, false},
    {"DAT", "Endorsements", T::kText, false},
    {"DAU", "Height", T::kHeight, false},
    {"DAV", "Height (cm)", T::kText, false},
    {"DAW", "Weight (lb)", T::kPounds, false},
    {"DAX", "Weight (kg)", T::kText, false},
    {"DAY", "Eye colour", T::kEyeColour, false},
    {"DAZ", "Hair colour", T::kText, false},
    {"DBA", "Expiry date", T::kDate, false},
    {"DBB", "Date of birth", T::kDate, kPersonal},
    {"DBC", "Sex", T::kSex, false},
    {"DBD", "Issue date", T::kDate, false},
    {"DBE", "Issue timestamp", T::kText, false},
    {"DBF", "Number of duplicates", T::kText, false},
    {"DBG", "Medical codes", T::kText, false},
    {"DBH", "Organ donor", T::kText, false},
    {"DBI", "Non-resident", T::kText, false},
    {"DBJ", "Unique customer id", T::kText, kPersonal},
    {"DBK", "Social security number", T::kText, kPersonal},
    {"DBL", "Alias date of birth", T::kDate, kPersonal},
    {"DBM", "Alias social security number", T::kText, kPersonal},
    {"DBN", "Alias full name", T::kText, kPersonal},
    {"DBO", "Alias family name", T::kText, kPersonal},
    {"DBP", "Alias first name", T::kText, kPersonal},
    {"DBQ", "Alias middle name", T::kText, kPersonal},
    {"DBR", "Alias name suffix", T::kText, kPersonal},
    {"DBS", "Alias name prefix", T::kText, kPersonal},
    {"PAA", "Permit class", T::kText, false},
    {"PAB", "Permit expiry date", T::kDate, false},
    {"PAC", "Permit identifier", T::kText, kPersonal},
    {"PAD", "Permit issue date", T::kDate, false},
    {"PAE", "Permit restrictions", T::kText, false},
    {"PAF", "Permit endorsements", T::kText, false},
};

constexpr ElementInfo kLater[] = {
    {"DCA", "Class", T::kText, false},
    {"DCB", "Restrictions", T::kText, false},
    {"DCD", "Endorsements", T::kText, false},
    {"DBA", "Expiry date", T::kDate, false},
    {"DCS", "Family name", T::kText, kPersonal},
    {"DCT", "Given names", T::kText, kPersonal},
    {"DAC", "First name", T::kText, kPersonal},
    {"DAD", "Middle names", T::kText, kPersonal},
    {"DBD", "Issue date", T::kDate, false},
    {"DBB", "Date of birth", T::kDate, kPersonal},
    {"DBC", "Sex", T::kSex, false},
    {"DAY", "Eye colour", T::kEyeColour, false},
    {"DAU", "Height", T::kHeight, false},
    {"DAG", "Street", T::kText, kPersonal},
    {"DAH", "Street 2", T::kText, kPersonal},
    {"DAI", "City", T::kText, kPersonal},
    {"DAJ", "Jurisdiction", T::kText, false},
    {"DAK", "Postal code", T::kText, kPersonal},
    {"DAQ", "Licence number", T::kText, kPersonal},
    {"DCF", "Document discriminator", T::kText, kPersonal},
    {"DCG", "Country", T::kText, false},
    {"DDE", "Family name truncation", T::kText, false},
    {"DDF", "First name truncation", T::kText, false},
    {"DDG", "Middle name truncation", T::kText, false},
    {"DAZ", "Hair colour", T::kText, false},
    {"DCI", "Place of birth", T::kText, kPersonal},
    {"DCJ", "Audit information", T::kText, kPersonal},
    {"DCK", "Inventory control number", T::kText, kPersonal},
    {"DBN", "Alias family name", T::kText, kPersonal},
    {"DBG", "Alias given name", T::kText, kPersonal},
    {"DBS", "Alias suffix", T::kText, kPersonal},
    {"DCU", "Name suffix", T::kText, kPersonal},
    {"DCE", "Weight range", T::kWeightRange, false},
    {"DCL", "Race or ethnicity", T::kText, false},
    {"DCM", "Standard vehicle class", T::kText, false},
    {"DCN", "Standard endorsements", T::kText, false},
    {"DCO", "Standard restrictions", T::kText, false},
    {"DCP", "Class description", T::kText, false},
    {"DCQ", "Endorsements description", T::kText, false},
    {"DCR", "Restrictions description", T::kText, false},
    {"DCH", "Federal commercial vehicle codes", T::kText, false},
    {"DDA", "Compliance type", T::kText, false},
    {"DDB", "Card revision date", T::kDate, false},
    {"DDC", "HAZMAT endorsement expiry date", T::kDate, false},
    {"DDD", "Limited duration document", T::kText, false},
    {"DAW", "Weight (lb)", T::kPounds, false},
    {"DAX", "Weight (kg)", T::kText, false},
    // The three dates on which the holder turns 18, 19 and 21 give the date of birth away.
    {"DDH", "Under 18 until", T::kDate, kPersonal},
    {"DDI", "Under 19 until", T::kDate, kPersonal},
    {"DDJ", "Under 21 until", T::kDate, kPersonal},
    {"DDK", "Organ donor", T::kText, false},
    {"DDL", "Veteran", T::kText, false},
};

constexpr MandatoryElement kMandatory1[] = {
    {"DAQ", false}, {"DBA", false}, {"DBB", false}, {"DBD", false}};

constexpr MandatoryElement kMandatory2[] = {
    {"DCA", true},  {"DCB", true},  {"DCD", true},  {"DBA", false}, {"DCS", false}, {"DCT", false},
    {"DBD", false}, {"DBB", false}, {"DBC", false}, {"DAY", false}, {"DAU", false}, {"DAG", false},
    {"DAI", false}, {"DAJ", false}, {"DAK", false}, {"DAQ", false}, {"DCF", false}, {"DCG", false}};

constexpr MandatoryElement kMandatory4[] = {
    {"DCA", true},  {"DCB", true},  {"DCD", true},  {"DBA", false}, {"DCS", false}, {"DAC", false},
    {"DAD", false}, {"DBD", false}, {"DBB", false}, {"DBC", false}, {"DAY", false}, {"DAU", false},
    {"DAG", false}, {"DAI", false}, {"DAJ", false}, {"DAK", false}, {"DAQ", false}, {"DCF", false},
    {"DCG", false}, {"DDE", false}, {"DDF", false}, {"DDG", false}};

}  // namespace

const ElementInfo* FindElement(std::int32_t version, std::string_view id) {
  const std::span<const ElementInfo> table =
      version <= 1 ? std::span<const ElementInfo>(kVersion1) : std::span<const ElementInfo>(kLater);
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const ElementInfo& info) { return info.id == id; });
  if (found == table.end()) return nullptr;
  return &*found;
}

std::span<const MandatoryElement> MandatoryElements(std::int32_t version) {
  if (version <= 1) return kMandatory1;
  if (version <= 3) return kMandatory2;
  return kMandatory4;
}

}  // namespace kelvaro::documents
