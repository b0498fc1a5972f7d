// Documents written from the layouts for the tests: cards with a correct header and directory
// around the subfiles given, and boarding passes with their sizes worked out; and their reading.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kelvaro/document.h"

namespace kelvaro::testing {

inline std::optional<Document> ReadPayload(const std::string& payload,
                                           const std::optional<CalendarDate>& day = {}) {
  return ReadDocument(
      std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()), day);
}

using Elements = std::vector<std::pair<std::string, std::string>>;

struct CardSubfile {
  std::string type;  // "DL", "ID", "ZV", ...
  Elements elements;
};

inline std::string Digits(std::size_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*zu", width, value);
  return text;
}

// Header, directory and subfiles: every element ended by LF, but the last of a subfile, which the
// segment terminator ends.
inline std::string CardPayload(int version, const std::string& issuer, const CardSubfile* first,
                               std::size_t count, int jurisdictionVersion = 0) {
  std::string header = "@\n\x1e\rANSI " + issuer + Digits(static_cast<std::size_t>(version), 2);
  if (version >= 2) header += Digits(static_cast<std::size_t>(jurisdictionVersion), 2);
  header += Digits(count, 2);
  std::vector<std::string> bodies;
  for (std::size_t i = 0; i < count; ++i) {
    std::string body = first[i].type;
    for (std::size_t e = 0; e < first[i].elements.size(); ++e) {
      if (e > 0) body += '\n';
      body += first[i].elements[e].first + first[i].elements[e].second;
    }
    bodies.push_back(body + '\r');
  }
  std::size_t offset = header.size() + 10 * count;
  std::string directory;
  for (std::size_t i = 0; i < count; ++i) {
    directory += first[i].type + Digits(offset, 4) + Digits(bodies[i].size(), 4);
    offset += bodies[i].size();
  }
  std::string payload = header + directory;
  for (const std::string& body : bodies) payload += body;
  return payload;
}

inline std::string CardPayload(int version, const std::string& issuer,
                               const std::vector<CardSubfile>& subfiles,
                               int jurisdictionVersion = 0) {
  return CardPayload(version, issuer, subfiles.data(), subfiles.size(), jurisdictionVersion);
}

// Text padded with spaces, or cut, to `width`.
inline std::string Fixed(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

inline std::string Hex2(std::size_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02zX", value);
  return text;
}

struct PassLeg {
  std::string pnr, from, to, carrier, flight, day, compartment, seat, sequence, status;
  std::string conditional;  // the leg's conditional items as written, its size put before them
};

// Format M: the pass's mandatory items, then each leg with its conditional size, then `security`.
inline std::string PassPayload(const std::string& name, const std::vector<PassLeg>& legs,
                               const std::string& security = {}, char eTicket = 'E') {
  std::string payload = "M" + std::to_string(legs.size()) + Fixed(name, 20) + eTicket;
  for (const PassLeg& leg : legs) {
    payload += Fixed(leg.pnr, 7) + Fixed(leg.from, 3) + Fixed(leg.to, 3) + Fixed(leg.carrier, 3) +
               Fixed(leg.flight, 5) + Fixed(leg.day, 3) + Fixed(leg.compartment, 1) +
               Fixed(leg.seat, 4) + Fixed(leg.sequence, 5) + Fixed(leg.status, 1) +
               Hex2(leg.conditional.size()) + leg.conditional;
  }
  return payload + security;
}

// A leg's conditional items: for the first leg, the version and the items of the pass before
// the leg's own, each part behind its size.
inline std::string FirstLegConditional(char version, const std::string& passItems,
                                       const std::string& legItems,
                                       const std::string& airlineUse = {}) {
  return std::string(">") + version + Hex2(passItems.size()) + passItems + Hex2(legItems.size()) +
         legItems + airlineUse;
}

inline std::string LegConditional(const std::string& legItems, const std::string& airlineUse = {}) {
  return Hex2(legItems.size()) + legItems + airlineUse;
}

}  // namespace kelvaro::testing
