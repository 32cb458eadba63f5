/*
 * Converts model fields in two layers. A ValueCodec handles a value that is present; the
 * FieldCodec around it decides what null or a missing key means, which depends on whether the
 * member is optional or required. A read has three outcomes: an error text, success with a value,
 * or success with nothing in `out`, and callers must tell the last two apart. Structured values
 * are stored locally as JSON text, and their local readers decode that text and hand it to the
 * remote reader, so both sides share one set of checks. The two codecs at the end serve the
 * summary counts and handle null themselves.
 */
#pragma once
// How one field value crosses to a backend row (JSON) and to a local row (SQLite value).
// Readers return an error text, or none on success; they never throw.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/data/models/ColumnType.h"
#include "core/data/models/PropertyOwner.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"
#include "core/foundation/ValueBounds.h"

namespace tenvora::detail {

using ReadError = std::optional<std::string>;
inline constexpr const char* kNoEnumValue = "No enum value with that name";

// Builds the error side of a ReadError. In the readers, `return {}` therefore means success, and a
// returned text means failure.
inline ReadError expected(const char* what) { return std::string("expected ") + what; }

// Decodes JSON text without throwing: none when it is no JSON; none with `dropped` set when it exceeds the bounds
// of a stored value (read as absent, the row kept).
inline std::optional<Json> decodeJsonText(const std::string& text, bool& dropped) {
  // Malformed text and oversized text both come back as none, so a caller must test `dropped`
  // before it treats none as an error.
  return decodeBoundedJson(text, "a stored JSON value", &dropped);
}

// A structured value from a row that is too deep or too large to keep: logged, and read as absent.
inline bool dropOversized(const Json& j, const char* what) {
  // An excess comes back as a text that says which bound was passed, and it goes into the log.
  // True tells the caller to leave its value absent and still report success.
  auto excess = jsonBoundsExceeded(j);
  if (!excess) return false;
  appLog(std::string("⚠️ Dropped ") + what + ": " + *excess, LogLevel::warning);
  return true;
}

// Limits the enum codec below to enums that have a name table in EnumTraits. Another enum matches
// no codec and stops the build instead of being stored as a number.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumTraits<E>::names(); };

// The codec of one present value of type V. `read*` may leave `out` empty (a date that does not parse).
template <class V>
struct ValueCodec;

template <>
struct ValueCodec<std::string> {
  static constexpr ColumnType localType = ColumnType::varchar;
  static Json toRemote(const std::string& v) { return v; }
  static sqlite::Value toLocal(const std::string& v) { return v; }
  static ReadError readRemote(const Json& j, std::optional<std::string>& out) {
    if (!j.is_string()) return expected("a text");
    out = j.get<std::string>();
    // Only text from the backend is bounded here; text from the local store is taken as it stands.
    boundText(*out, "a backend text");
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<std::string>& out) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return expected("a text");
    out = *s;
    return {};
  }
};

template <>
struct ValueCodec<std::int64_t> {
  static constexpr ColumnType localType = ColumnType::integer;
  static Json toRemote(std::int64_t v) { return v; }
  static sqlite::Value toLocal(std::int64_t v) { return v; }
  static ReadError readRemote(const Json& j, std::optional<std::int64_t>& out) {
    // This check must come first: is_number_integer also accepts unsigned values, and converting a
    // large one would wrap. For example 9223372036854775808, one above INT64_MAX, would turn into
    // -9223372036854775808.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return expected("a 64-bit integer");
    // A number written with a fraction part is refused even when it is whole: 5 is read, 5.0 is an
    // error.
    if (!j.is_number_integer()) return expected("an integer");
    out = j.get<std::int64_t>();
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<std::int64_t>& out) {
    auto i = std::get_if<std::int64_t>(&v);
    if (!i) return expected("an integer");
    out = *i;
    return {};
  }
};

template <>
struct ValueCodec<double> {
  static constexpr ColumnType localType = ColumnType::real;
  static Json toRemote(double v) { return v; }
  static sqlite::Value toLocal(double v) { return v; }
  // A whole number becomes the same real; infinity and NaN read as absent.
  static ReadError readRemote(const Json& j, std::optional<double>& out) {
    if (!j.is_number()) return expected("a number");
    // A number that is not finite leaves `out` empty, which an optional member keeps as absent and
    // a required one reports as missing.
    out = finiteAmount(j.get<double>());
    if (!out) appLog("⚠️ Read a backend number as missing: it is not finite", LogLevel::warning);
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<double>& out) {
    // An integer cell is accepted as well, so a stored 1200 reads as 1200.0. Text is refused, not
    // parsed.
    if (auto d = std::get_if<double>(&v)) out = *d;
    else if (auto i = std::get_if<std::int64_t>(&v)) out = static_cast<double>(*i);
    else return expected("a real");
    return {};
  }
};

template <>
struct ValueCodec<bool> {
  static constexpr ColumnType localType = ColumnType::boolean;
  static Json toRemote(bool v) { return v; }
  // The flag is widened to a 64-bit integer because that is the alternative readLocal looks for in
  // the SQLite value.
  static sqlite::Value toLocal(bool v) { return std::int64_t{v ? 1 : 0}; }
  static ReadError readRemote(const Json& j, std::optional<bool>& out) {
    if (!j.is_boolean()) return expected("a truth value");
    out = j.get<bool>();
    return {};
  }
  // True exactly when the stored integer is 1.
  static ReadError readLocal(const sqlite::Value& v, std::optional<bool>& out) {
    auto i = std::get_if<std::int64_t>(&v);
    if (!i) return expected("0 or 1");
    out = *i == 1;
    return {};
  }
};

template <>
struct ValueCodec<DateTime> {
  static constexpr ColumnType localType = ColumnType::dateTime;
  static Json toRemote(const DateTime& v) { return v.toIso8601(); }
  static sqlite::Value toLocal(const DateTime& v) { return v.toIso8601(); }
  // A text that is no date, or a date outside the years of any record, gives an absent date, not a failure.
  static ReadError readRemote(const Json& j, std::optional<DateTime>& out) {
    if (!j.is_string()) return expected("an ISO-8601 text");
    out = recordDate(DateTime::parse(j.get_ref<const std::string&>()), "a backend date");
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<DateTime>& out) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return expected("an ISO-8601 text");
    // Text that does not parse gives an absent date here too, but the year range checked for
    // backend dates is not applied to stored ones.
    out = DateTime::parse(*s);
    return {};
  }
};

template <NamedEnum E>
struct ValueCodec<E> {
  static constexpr ColumnType localType = ColumnType::varchar;
  static Json toRemote(E v) { return std::string(enumName(v)); }
  static sqlite::Value toLocal(E v) { return std::string(enumName(v)); }
  // Shared by both readers. Unlike a date that does not parse, an unknown name is an error, so it
  // is not silently read as absent.
  static ReadError readName(const std::string& name, std::optional<E>& out) {
    out = enumByName<E>(name);
    if (!out) return std::string(kNoEnumValue);
    return {};
  }
  static ReadError readRemote(const Json& j, std::optional<E>& out) {
    if (!j.is_string()) return expected("a value name");
    return readName(j.get_ref<const std::string&>(), out);
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<E>& out) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return expected("a value name");
    return readName(*s, out);
  }
};

// Lists and objects travel as JSON values to the backend and as JSON text locally ("[]" / "{}" when absent).
template <>
struct ValueCodec<std::vector<PropertyOwner>> {
  static constexpr ColumnType localType = ColumnType::text;
  static constexpr bool isList = true;
  static Json toRemote(const std::vector<PropertyOwner>& owners) {
    // Starting from an array matters for an empty list: a default Json is null, and the text
    // "null" would be refused by readLocal as no array.
    Json out = Json::array();
    for (const auto& o : owners) out.push_back(o.toJson());
    return out;
  }
  static sqlite::Value toLocal(const std::vector<PropertyOwner>& v) { return toRemote(v).dump(); }
  // Written when the optional list is absent. It reads back as a present, empty list, so the local
  // store does not keep the difference between absent and empty; the backend form does, sending
  // null for absent.
  static sqlite::Value localAbsent() { return std::string("[]"); }
  static ReadError readRemote(const Json& j, std::optional<std::vector<PropertyOwner>>& out) {
    if (!j.is_array()) return expected("an array of owners");
    // Measured before any owner is built, so an oversized array costs no parsing. Returning
    // without an error leaves `out` absent and keeps the row.
    if (dropOversized(j, "the owners")) return {};
    std::vector<PropertyOwner> owners;
    owners.reserve(j.size());
    for (const auto& element : j) {
      auto owner = PropertyOwner::fromJson(element);
      // One owner that cannot be read fails the whole list with that owner's message. The owners
      // gather in a local vector, so `out` never holds part of a list.
      if (!owner) return owner.failure().message;
      owners.push_back(std::move(owner).value());
    }
    // The owners as they are written again (ids made, fields filled) must fit too, or they would not read back.
    if (dropOversized(toRemote(owners), "the owners")) return {};
    out = std::move(owners);
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<std::vector<PropertyOwner>>& out) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return expected("JSON text");
    bool dropped = false;
    auto decoded = decodeJsonText(*s, dropped);
    // Oversized text ends as an absent value, while text that is not JSON is an error. The order
    // of these two tests keeps them apart.
    if (dropped) return {};
    if (!decoded) return expected("JSON text");
    return readRemote(*decoded, out);
  }
};

template <>
struct ValueCodec<std::vector<std::string>> {
  static constexpr ColumnType localType = ColumnType::text;
  static constexpr bool isList = true;
  static Json toRemote(const std::vector<std::string>& v) { return Json(v); }
  static sqlite::Value toLocal(const std::vector<std::string>& v) { return toRemote(v).dump(); }
  static sqlite::Value localAbsent() { return std::string("[]"); }
  static ReadError readRemote(const Json& j, std::optional<std::vector<std::string>>& out) {
    if (!j.is_array()) return expected("an array of texts");
    if (dropOversized(j, "a list of texts")) return {};
    std::vector<std::string> list;
    list.reserve(j.size());
    for (const auto& element : j) {
      // A single element that is not a text refuses the list; nothing is skipped or converted.
      if (!element.is_string()) return expected("an array of texts");
      list.push_back(element.get<std::string>());
    }
    out = std::move(list);
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<std::vector<std::string>>& out) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return expected("JSON text");
    bool dropped = false;
    auto decoded = decodeJsonText(*s, dropped);
    if (dropped) return {};
    if (!decoded) return expected("JSON text");
    // The decoded value takes the same path as a backend value, so a stored object or number is
    // refused here just as it would be there.
    return readRemote(*decoded, out);
  }
};

// A JSON object (log metadata). Only a value within the bounds is copied, dumped or kept.
template <>
struct ValueCodec<Json> {
  static constexpr ColumnType localType = ColumnType::text;
  // An oversized value goes out as null, whereas toLocal stores "{}" for it, the same text as for
  // an absent value.
  static Json toRemote(const Json& v) { return dropOversized(v, "a JSON value") ? Json(nullptr) : v; }
  static sqlite::Value toLocal(const Json& v) {
    return dropOversized(v, "a JSON value") ? localAbsent() : sqlite::Value(v.dump());
  }
  static sqlite::Value localAbsent() { return std::string("{}"); }
  static ReadError readRemote(const Json& j, std::optional<Json>& out) {
    if (!j.is_object()) return expected("an object");
    if (dropOversized(j, "a JSON value")) return {};
    out = j;
    return {};
  }
  static ReadError readLocal(const sqlite::Value& v, std::optional<Json>& out) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return expected("JSON text");
    bool dropped = false;
    auto decoded = decodeJsonText(*s, dropped);
    if (dropped) return {};
    if (!decoded) return expected("JSON text");
    return readRemote(*decoded, out);
  }
};

// A codec opts in by declaring isList; one without it counts as no list. The JSON object codec has
// a localAbsent but no isList, so the two traits are independent.
template <class C>
constexpr bool codecIsList() {
  if constexpr (requires { C::isList; }) return C::isList;
  else return false;
}

// Picks what the local row holds for an absent value: the codec's own text if it declares
// localAbsent, otherwise SQL NULL.
template <class C>
sqlite::Value localAbsentOf() {
  if constexpr (requires { C::localAbsent(); }) return C::localAbsent();
  else return sqlite::Null{};
}

// The codec of a whole member: `std::optional<V>` (absent as null) or a required V.
// Readers receive null pointers for a missing key or column.
template <class M>
struct FieldCodec;

template <class V>
struct FieldCodec<std::optional<V>> {
  using Value = ValueCodec<V>;
  static constexpr ColumnType localType = Value::localType;
  static constexpr bool isList = codecIsList<Value>();
  static Json toRemote(const std::optional<V>& v) { return v ? Value::toRemote(*v) : Json(nullptr); }
  static sqlite::Value toLocal(const std::optional<V>& v) { return v ? Value::toLocal(*v) : localAbsentOf<Value>(); }
  static ReadError fromRemote(const Json* j, std::optional<V>& out) {
    // Cleared first, so null, a missing key, a dropped value or an error never leaves an earlier
    // value in `out`.
    out.reset();
    if (!j || j->is_null()) return {};
    return Value::readRemote(*j, out);
  }
  static ReadError fromLocal(const sqlite::Value* v, std::optional<V>& out) {
    out.reset();
    if (!v || sqlite::isNull(*v)) return {};
    return Value::readLocal(*v, out);
  }
};

// The general case, used for members that are not optional. Null and a missing key or column are
// errors here, where the specialisation above reads them as absent.
template <class V>
struct FieldCodec {
  using Value = ValueCodec<V>;
  static constexpr ColumnType localType = Value::localType;
  static constexpr bool isList = false;
  static Json toRemote(const V& v) { return Value::toRemote(v); }
  static sqlite::Value toLocal(const V& v) { return Value::toLocal(v); }
  static ReadError fromRemote(const Json* j, V& out) {
    if (!j || j->is_null()) return std::string("required value missing");
    std::optional<V> read;
    if (auto error = Value::readRemote(*j, read)) return error;
    // A reader can succeed without giving a value, for example on a date text that does not parse.
    // A required member has nowhere to put that, so it becomes an error. `out` is assigned only
    // after this test and keeps its old value on failure.
    if (!read) return std::string("required value missing");
    out = std::move(*read);
    return {};
  }
  static ReadError fromLocal(const sqlite::Value* v, V& out) {
    if (!v || sqlite::isNull(*v)) return std::string("required value missing");
    std::optional<V> read;
    if (auto error = Value::readLocal(*v, read)) return error;
    if (!read) return std::string("required value missing");
    out = std::move(*read);
    return {};
  }
};

inline std::string lowerAscii(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
inline std::string upperAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

// SummaryCount's kind: written in capitals, read in any case from whatever the stored value is as text.
struct UpperPropertyTypeCodec {
  static constexpr ColumnType localType = ColumnType::text;
  static constexpr bool isList = false;
  static Json toRemote(PropertyType v) { return upperAscii(enumName(v)); }
  static sqlite::Value toLocal(PropertyType v) { return upperAscii(enumName(v)); }
  // Lowering the text before the lookup is what lets the capitals written by toRemote and toLocal
  // read back.
  static ReadError readText(const std::string& text, PropertyType& out) {
    auto value = enumByName<PropertyType>(lowerAscii(text));
    if (!value) return std::string(kNoEnumValue);
    out = *value;
    return {};
  }
  static ReadError fromRemote(const Json* j, PropertyType& out) {
    if (!j || j->is_null()) return std::string("required value missing");
    if (j->is_structured()) return expected("a value name");
    // A number or truth value is turned into its JSON text and looked up like a name, so 5 is
    // tried as "5" and fails as an unknown name unless the enum has it.
    return readText(j->is_string() ? j->get<std::string>() : j->dump(), out);
  }
  static ReadError fromLocal(const sqlite::Value* v, PropertyType& out) {
    if (!v || sqlite::isNull(*v)) return std::string("required value missing");
    if (auto s = std::get_if<std::string>(v)) return readText(*s, out);
    // Numeric cells are turned into text as on the backend side, so both readers give the same
    // answer for the same value.
    if (auto i = std::get_if<std::int64_t>(v)) return readText(std::to_string(*i), out);
    if (auto d = std::get_if<double>(v)) return readText(Json(*d).dump(), out);
    return expected("a value name");
  }
};

// SummaryCount's counts: a JSON object of numbers; fractions are dropped, null counts as 0 and a
// number beyond the 64-bit range is refused.
struct CountsCodec {
  using Counts = std::map<std::string, std::int64_t>;
  static constexpr ColumnType localType = ColumnType::text;
  static constexpr bool isList = false;
  static Json toRemote(const Counts& v) {
    // Starting from an object makes empty counts go out as {} and not as null.
    Json out = Json::object();
    for (const auto& [name, count] : v) out[name] = count;
    return out;
  }
  static sqlite::Value toLocal(const Counts& v) { return toRemote(v).dump(); }
  static ReadError readObject(const Json& j, Counts& out) {
    if (!j.is_object()) return expected("an object of counts");
    out.clear();
    // Oversized counts are dropped as a whole: the read succeeds with an empty map.
    if (dropOversized(j, "the counts")) return {};
    for (const auto& [name, value] : j.items()) {
      if (value.is_null()) {
        out[name] = 0;
      } else if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        // As for integer fields, the unsigned range is tested before the signed read, which would
        // wrap a larger value into a negative count.
        return expected("a 64-bit count");
      } else if (value.is_number_integer()) {
        out[name] = value.get<std::int64_t>();
      } else if (value.is_number()) {
        // A fraction beyond the 64-bit range has no count to drop to.
        const double whole = std::trunc(value.get<double>());
        // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2. The upper bound is exclusive
        // because INT64_MAX has no exact double; the nearest is 2^63, and casting that is
        // undefined. Writing the test as a negated range also refuses NaN, which fails every
        // comparison.
        if (!(whole >= -0x1p63 && whole < 0x1p63)) return expected("a 64-bit count");
        out[name] = static_cast<std::int64_t>(whole);
      } else {
        // Entries go straight into `out`, so after an error it may hold the counts read before the
        // bad one. Use the map only when no error came back.
        return expected("a number");
      }
    }
    return {};
  }
  static ReadError fromRemote(const Json* j, Counts& out) {
    out.clear();
    if (!j || j->is_null()) return {};
    // The backend value may be an object or a text holding one; the text is decoded first, and
    // both end in readObject. Null or a missing key gives an empty map without an error, unlike
    // other required members.
    if (j->is_string()) {
      bool dropped = false;
      auto decoded = decodeJsonText(j->get<std::string>(), dropped);
      if (dropped) return {};
      if (!decoded) return expected("JSON text");
      return readObject(*decoded, out);
    }
    return readObject(*j, out);
  }
  static ReadError fromLocal(const sqlite::Value* v, Counts& out) {
    out.clear();
    // A NULL or missing column reads as no counts. Stored counts are expected as text, so a
    // numeric cell is an error.
    if (!v || sqlite::isNull(*v)) return {};
    auto s = std::get_if<std::string>(v);
    if (!s) return expected("JSON text");
    bool dropped = false;
    auto decoded = decodeJsonText(*s, dropped);
    if (dropped) return {};
    if (!decoded) return expected("JSON text");
    return readObject(*decoded, out);
  }
};

}  // namespace tenvora::detail
