/*
 * Reads numbers out of floor and room names and uses them to sort units, to propose the next name
 * and to show floor names in the user's language. For sorting, parseFloorName and roomSortKey turn
 * each name into a key, the keys order positions in the list, and the nodes are picked in that
 * order. nextRoomNumber also relies on parseFloorName, which decides the numbering style of the
 * floor. The patterns are function-local statics, compiled once at first use, and each expects the
 * letter case its caller has folded the text to.
 */
#include "features/property/domain/UnitOrdering.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "core/l10n/AppLocales.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"

namespace tenvora {
namespace {

// Patterns keep their ECMAScript meaning: without Unicode properties PCRE2's \d, \w, \s and \b are ASCII.
// Case-insensitive tests run lower-case patterns over a lower-cased text; "$" is written \z so a trailing
// line break does not count as the end.
QRegularExpression pattern(const char* source) { return QRegularExpression(QString::fromLatin1(source)); }

std::string utf8(const QString& s) { return s.toStdString(); }
QString qt(const std::string& s) { return QString::fromStdString(s); }

// Gives nullopt when the captured digits do not read as a whole number, so each caller chooses its
// own fallback.
std::optional<std::int64_t> readCapture(const QRegularExpressionMatch& m, int group) {
  return readWholeNumber(utf8(m.captured(group)));
}

// Names compare by UTF-16 code unit. For characters above U+FFFF this can differ from comparing
// the UTF-8 bytes, so swapping in the plain std::string would change the order.
std::u16string codeUnits(const std::string& s) { return qt(s).toStdU16String(); }

std::string lowerType(const PropertyModel& node) {
  return node.propertyType ? utf8(qt(*node.propertyType).toLower()) : std::string();
}

// Whether the type reads `lowered` once lower-cased; plain ASCII is compared as it stands, with no detour
// through QString.
bool typeIs(const PropertyModel& node, std::string_view lowered) {
  // A missing type equals only the empty text, so such a node is neither a floor nor a room.
  if (!node.propertyType) return lowered.empty();
  const std::string& type = *node.propertyType;
  // Bytes from 0x80 up belong to multi-byte characters that cannot be folded one by one, so these
  // types take the Qt route. The unsigned parameter matters: with a signed char the test would
  // never hold.
  if (std::any_of(type.begin(), type.end(), [](unsigned char c) { return c >= 0x80; })) return lowerType(node) == lowered;
  // The four-iterator form also compares lengths, so "floors" does not equal "floor". Only the
  // node's side is folded, so the caller must pass lower case.
  return std::equal(type.begin(), type.end(), lowered.begin(), lowered.end(), [](unsigned char a, unsigned char b) {
    return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
  });
}

}  // namespace

bool isFloorNode(const PropertyModel& node) { return typeIs(node, "floor"); }
bool isRoomNode(const PropertyModel& node) { return typeIs(node, "room"); }

std::string FloorInfo::toString() const {
  return "FloorInfo(order: " + std::to_string(order) + ", name: " + name + ", ground: " + (ground ? "true" : "false") +
         ", basement: " + (basement ? "true" : "false") + ")";
}

// Tries the patterns from special to general, and the first match decides. "Ground Floor" gives 0,
// "Basement 2" gives -2, "B3" gives -3, "2nd Floor" gives 2 and "Level 5" gives 5 through the last
// fallback. A name without digits or a known word keeps FloorInfo's default order and stays
// unrecognised.
FloorInfo UnitOrdering::parseFloorName(const std::string& name) {
  static const QRegularExpression groundRx = pattern(R"(^(ground|gf|g)\b)");
  static const QRegularExpression basementWordRx = pattern(R"(^(basement|lower|underground)\b)");
  static const QRegularExpression firstDigitsRx = pattern(R"(\d+)");
  static const QRegularExpression bDigitsRx = pattern(R"(^b(\d+))");
  static const QRegularExpression minusDigitsRx = pattern(R"(^-(\d+))");
  static const QRegularExpression leadingDigitsRx = pattern(R"(^(\d+))");
  static const QRegularExpression floorDigitsRx = pattern(R"(^floor\s*(\d+))");

  FloorInfo info;
  info.name = name;
  const QString text = qt(name).trimmed().toLower();
  // Shared by "b3" and "-3": the sign is not part of the capture, so the level is negated here.
  // Digits that do not read count as level 1.
  auto basementLevel = [&](const QRegularExpressionMatch& m, int group) {
    info.order = -readCapture(m, group).value_or(1);
    info.basement = true;
    info.recognised = true;
    return info;
  };
  if (groundRx.match(text).hasMatch()) {
    info.recognised = true;
    // Reached by names such as "Ground Lower"; "Lower Ground" does not start with a ground word
    // and gets its -1 from the basement test.
    if (text.contains(QStringLiteral("lower"))) {
      info.order = -1;
      info.basement = true;
    } else {
      info.order = 0;
      info.ground = true;
    }
    return info;
  }
  if (basementWordRx.match(text).hasMatch()) {
    auto digits = firstDigitsRx.match(text);
    // Takes the first number anywhere in the name, so "Underground level 2" gives -2 and a bare
    // "Basement" gives -1.
    info.order = -(digits.hasMatch() ? readCapture(digits, 0).value_or(1) : 1);
    info.basement = true;
    info.recognised = true;
    return info;
  }
  if (auto m = bDigitsRx.match(text); m.hasMatch()) return basementLevel(m, 1);
  if (auto m = minusDigitsRx.match(text); m.hasMatch()) return basementLevel(m, 1);
  // The optional suffix and "floor" make every name that starts with a digit end here.
  if (auto m = leadingDigitsRx.match(text); m.hasMatch()) {
    info.order = readCapture(m, 1).value_or(1);
    info.recognised = true;
    return info;
  }
  if (auto m = floorDigitsRx.match(text); m.hasMatch()) {
    info.order = readCapture(m, 1).value_or(1);
    info.recognised = true;
    return info;
  }
  // Last resort, any number in the name. Unlike the branches above it has no fallback value, so
  // digits that do not read leave the floor unrecognised.
  if (auto m = firstDigitsRx.match(qt(name)); m.hasMatch()) {
    if (auto n = readCapture(m, 0)) {
      info.order = *n;
      info.recognised = true;
    }
  }
  return info;
}

// Splits a name into a group, usually the floor, and a number within it. "B2" gives (-1, 2), "304"
// gives (3, 4), "1204" gives (12, 4), "Shop 5" gives (998, 5) and "Lobby" gives (999, 0). Basement
// rooms therefore come first and names without digits last.
RoomSortKey UnitOrdering::roomSortKey(const std::string& name) {
  static const QRegularExpression basementRx = pattern(R"(^B(\d+))");
  // The first part is greedy but must leave two digits: "304" first tries 30, finds only one digit
  // left and falls back to 3 and 04. A name of one or two digits does not match and lands in group
  // 998. Captured floors end at 99, so they cannot collide with 998 or 999.
  static const QRegularExpression floorRoomRx = pattern(R"(^(\d{1,2})(\d{2,}))");
  static const QRegularExpression anyDigitsRx = pattern(R"((\d+))");
  RoomSortKey key;
  key.name = name;
  const QString text = qt(name).trimmed().toUpper();
  if (auto m = basementRx.match(text); m.hasMatch()) {
    key.group = -1;
    key.number = readCapture(m, 1).value_or(999);
  } else if (auto m2 = floorRoomRx.match(text); m2.hasMatch()) {
    key.group = readCapture(m2, 1).value_or(998);
    key.number = readCapture(m2, 2).value_or(999);
  } else if (auto m3 = anyDigitsRx.match(text); m3.hasMatch()) {
    key.group = 998;
    key.number = readCapture(m3, 1).value_or(999);
  } else {
    key.group = 999;
    key.number = 0;
  }
  return key;
}

namespace {
// Positions sorted by a key computed once per node.
template <class Key, class MakeKey>
std::vector<std::size_t> unitsOrderedByKey(const std::vector<PropertyModel>& nodes, const std::vector<std::size_t>& at,
                                    MakeKey makeKey) {
  std::vector<std::pair<Key, std::size_t>> keyed;
  keyed.reserve(at.size());
  for (const std::size_t i : at) keyed.emplace_back(makeKey(nodes[i]), i);
  // Compares the key alone, so nodes with equal keys keep the order they had in the list.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> out;
  out.reserve(at.size());
  for (const auto& [_, i] : keyed) out.push_back(i);
  return out;
}

std::vector<std::size_t> unitPositions(const std::vector<PropertyModel>& nodes) {
  std::vector<std::size_t> at(nodes.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  return at;
}

std::vector<PropertyModel> pickUnits(const std::vector<PropertyModel>& nodes, const std::vector<std::size_t>& order) {
  std::vector<PropertyModel> out;
  out.reserve(order.size());
  for (const std::size_t i : order) out.push_back(nodes[i]);
  return out;
}

using FloorOrderKey = std::pair<std::int64_t, std::u16string>;
// The name breaks ties between floors of the same level, such as "2nd Floor" and "Floor 2".
FloorOrderKey floorOrderKey(const PropertyModel& n) { return {UnitOrdering::parseFloorName(n.propertyName).order, codeUnits(n.propertyName)}; }

using RoomOrderKey = std::tuple<std::int64_t, std::int64_t, std::u16string>;
RoomOrderKey roomOrderKey(const PropertyModel& n) {
  const auto k = UnitOrdering::roomSortKey(n.propertyName);
  return {k.group, k.number, codeUnits(n.propertyName)};
}
}  // namespace

std::vector<PropertyModel> UnitOrdering::sortFloorsByLevel(const std::vector<PropertyModel>& floors) {
  return pickUnits(floors, unitsOrderedByKey<FloorOrderKey>(floors, unitPositions(floors), floorOrderKey));
}

std::vector<PropertyModel> UnitOrdering::sortRoomsByNumber(const std::vector<PropertyModel>& rooms) {
  return pickUnits(rooms, unitsOrderedByKey<RoomOrderKey>(rooms, unitPositions(rooms), roomOrderKey));
}

// Returns positions rather than nodes: floors by level, then rooms by number, then everything else
// by name. Each position appears exactly once, which the moving overload of sortUnits depends on.
std::vector<std::size_t> UnitOrdering::unitOrder(const std::vector<PropertyModel>& nodes) {
  std::vector<std::size_t> floors, rooms, others;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (isFloorNode(nodes[i])) floors.push_back(i);
    else if (isRoomNode(nodes[i])) rooms.push_back(i);
    else others.push_back(i);
  }
  auto out = unitsOrderedByKey<FloorOrderKey>(nodes, floors, floorOrderKey);
  const auto sortedRooms = unitsOrderedByKey<RoomOrderKey>(nodes, rooms, roomOrderKey);
  const auto sortedOthers =
      unitsOrderedByKey<std::u16string>(nodes, others, [](const PropertyModel& n) { return codeUnits(n.propertyName); });
  out.insert(out.end(), sortedRooms.begin(), sortedRooms.end());
  out.insert(out.end(), sortedOthers.begin(), sortedOthers.end());
  return out;
}

std::vector<PropertyModel> UnitOrdering::sortUnits(const std::vector<PropertyModel>& nodes) {
  return pickUnits(nodes, unitOrder(nodes));
}

std::vector<PropertyModel> UnitOrdering::sortUnits(std::vector<PropertyModel>&& nodes) {
  std::vector<PropertyModel> out;
  out.reserve(nodes.size());
  // unitOrder runs to its end before the first move, so it still sees the names intact. As no
  // position repeats, no node is moved from twice.
  for (const std::size_t i : unitOrder(nodes)) out.push_back(std::move(nodes[i]));
  return out;
}

std::string ordinalFloorName(WideInt n) {
  // The last two digits are checked before the last one, because 11, 12 and 13 take "th": 111
  // gives "111th Floor" but 21 gives "21st Floor".
  const std::string number = wideToText(n);
  const auto hundred = floorMod(n, 100);
  if (hundred == 11 || hundred == 12 || hundred == 13) return number + "th Floor";
  switch (floorMod(n, 10)) {
    case 1: return number + "st Floor";
    case 2: return number + "nd Floor";
    case 3: return number + "rd Floor";
    default: return number + "th Floor";
  }
}

// Proposes the ground floor until the building has one, also when it has no floors at all; after
// that, one above the highest number found. "Ground Floor", "2nd Floor" and "Basement 3" give "3rd
// Floor". Gaps are not filled.
std::string nextFloorName(const std::vector<PropertyModel>& nodes, const std::string& buildingId) {
  static const QRegularExpression groundRx = pattern(R"(\bground\b)");
  static const QRegularExpression basementRx = pattern(R"(\bbasement\s*-?\s*([+-]?\d+)\b)");
  static const QRegularExpression bLevelRx = pattern(R"(\bb[-]?\s*([+-]?\d+)\b)");
  static const QRegularExpression numberRx = pattern(R"(\b(\d+)(?:st|nd|rd|th)?\b)");

  std::vector<QString> names;
  std::set<QString> seen;
  for (const auto& n : nodes) {
    // parentId is optional, and an unset one differs from any building id, so floors without a
    // parent are left out.
    if (!isFloorNode(n) || n.parentId != buildingId) continue;
    const QString name = qt(n.propertyName).trimmed();
    if (seen.insert(name).second) names.push_back(name);
  }
  const bool hasGround =
      std::any_of(names.begin(), names.end(), [](const QString& s) { return groundRx.match(s.toLower()).hasMatch(); });
  if (!hasGround) return "Ground Floor";
  WideInt highest = 0;
  for (const auto& name : names) {
    const QString lower = name.toLower();
    // Basement numbers count downwards, so they must not raise the highest floor above ground.
    if (basementRx.match(lower).hasMatch() || bLevelRx.match(lower).hasMatch()) continue;
    auto m = numberRx.match(lower);
    if (!m.hasMatch()) continue;
    highest = std::max<WideInt>(highest, readCapture(m, 1).value_or(0));
  }
  return ordinalFloorName(highest + 1);
}

// Proposes a room name in the style of the floor: "B" and a number in a basement, the floor number
// as prefix for orders 0 to 899, and otherwise whatever pattern the existing rooms share. Each way
// takes the highest number in use plus one.
std::string nextRoomNumber(const std::vector<PropertyModel>& nodes, const std::string& floorId) {
  static const QRegularExpression basementRoomRx = pattern(R"(^b(\d+))");
  static const QRegularExpression leadingDigitRx = pattern(R"(^\d+)");
  static const QRegularExpression trailingDigitsRx = pattern(R"((\d+)\z)");
  static const QRegularExpression widthRx[3] = {pattern(R"(^(\d{1})(\d+)\z)"), pattern(R"(^(\d{2})(\d+)\z)"),
                                                pattern(R"(^(\d{3})(\d+)\z)")};

  const PropertyModel* floor = nullptr;
  for (const auto& n : nodes)
    if (n.propertyId == floorId) {
      floor = &n;
      break;
    }
  // An unknown floor id or an empty floor name gives "", so a caller must be ready for no
  // proposal.
  if (!floor || floor->propertyName.empty()) return "";
  const FloorInfo info = UnitOrdering::parseFloorName(floor->propertyName);
  std::vector<std::string> rooms;
  for (const auto& n : nodes)
    if (isRoomNode(n) && n.parentId == floorId) rooms.push_back(n.propertyName);

  // Only rooms named "B" plus digits count, in either case: "B12" and "Store" give "B13".
  if (info.basement) {
    WideInt highest = 0;
    for (const auto& r : rooms)
      if (auto m = basementRoomRx.match(qt(r).toLower()); m.hasMatch())
        highest = std::max<WideInt>(highest, readCapture(m, 1).value_or(0));
    return "B" + pad(highest + 1, 2);
  }
  // On floor 3, rooms "304", "311" and "3A" leave "04", "11" and "A" after the prefix. The last
  // does not read and counts as 0, so the highest is 11 and the result is "312".
  if (info.order >= 0 && info.order <= 899) {
    const std::string prefix = std::to_string(info.order);
    WideInt highest = 0;
    for (const auto& r : rooms)
      if (r.starts_with(prefix))
        highest = std::max<WideInt>(highest, readWholeNumber(std::string_view(r).substr(prefix.size())).value_or(0));
    return prefix + pad(floorMod(highest, 100) + 1, 2);
  }
  std::vector<QString> numbered;
  for (const auto& r : rooms) {
    const QString t = qt(r).trimmed();
    if (leadingDigitRx.match(t).hasMatch()) numbered.push_back(t);
  }
  std::size_t count = 0;
  QString bestPrefix;
  std::size_t bestLength = 0;
  WideInt bestRemainder = 0;
  // Looks for a leading part of one, two or three digits that all matching rooms share. With "21",
  // "121" and "122" one digit gives both 2 and 1 and is rejected; two digits match only the last
  // two rooms, share "12" and lead to "123".
  for (int w = 0; w < 3; ++w) {
    std::vector<QRegularExpressionMatch> matches;
    for (const auto& t : numbered)
      if (auto m = widthRx[w].match(t); m.hasMatch()) matches.push_back(m);
    // A wider prefix must match strictly more rooms than the one already accepted. As it needs
    // longer names it never does, so the narrowest shared prefix wins.
    if (matches.size() <= count) continue;
    const QString prefix = matches.front().captured(1);
    if (!std::all_of(matches.begin(), matches.end(), [&](const auto& m) { return m.captured(1) == prefix; })) continue;
    bestPrefix = prefix;
    bestLength = 0;
    bestRemainder = 0;
    for (const auto& m : matches) {
      bestLength = std::max<std::size_t>(bestLength, static_cast<std::size_t>(m.captured(2).size()));
      bestRemainder = std::max<WideInt>(bestRemainder, readCapture(m, 2).value_or(0));
    }
    count = matches.size();
  }
  // Padding to the longest remainder seen keeps the new name as long as its neighbours.
  if (count > 0) return utf8(bestPrefix) + pad(bestRemainder + 1, bestLength);
  WideInt highest = 0;
  for (const auto& r : rooms) {
    auto m = trailingDigitsRx.match(qt(r));
    if (!m.hasMatch()) continue;
    QString digits = m.captured(1);
    // Only the last two trailing digits count, so "A117" adds 17 and not 117. The result is padded
    // to three places.
    if (digits.size() > 2) digits = digits.right(2);
    highest = std::max<WideInt>(highest, readWholeNumber(utf8(digits)).value_or(0));
  }
  return pad(highest + 1, 3);
}

// Picks the translation key by the English ordinal rule, with 11 to 13 taking "th"; the text
// itself comes from the translation.
QString localizedOrdinal(std::int64_t n) {
  const auto hundred = floorMod(n, 100);
  const char* key = "ordinal_th";
  if (hundred != 11 && hundred != 12 && hundred != 13) {
    switch (floorMod(n, 10)) {
      case 1: key = "ordinal_st"; break;
      case 2: key = "ordinal_nd"; break;
      case 3: key = "ordinal_rd"; break;
      default: break;
    }
  }
  return translate(QString::fromLatin1(key), {QString::number(n)});
}

// The patterns must cover the whole trimmed name, so "2nd Floor" is translated while "2nd Floor
// East" comes back as typed. The result follows the current language and has to be asked for again
// after a change.
QString localizedFloorName(const std::string& name) {
  static const QRegularExpression groundRx = pattern(R"(^(lower\s+ground|ground|lg)(\s+floor)?\z)");
  static const QRegularExpression ordinalRx = pattern(R"(^(\d+)(?:st|nd|rd|th)?\s+floor\z)");
  static const QRegularExpression floorNumberRx = pattern(R"(^floor\s*([+-]?\d+)(?:st|nd|rd|th)?\z)");
  static const QRegularExpression basementRx = pattern(R"(^basement\s*-?\s*([+-]?\d+)\z)");
  static const QRegularExpression bLevelRx = pattern(R"(^b[-]?\s*([+-]?\d+)\z)");
  static const QRegularExpression plainBasementRx = pattern(R"(^(the\s+)?basement\z)");

  const QString s = qt(name).trimmed();
  const QString lower = s.toLower();
  if (groundRx.match(lower).hasMatch()) return translate(QStringLiteral("groundFloor"));
  for (const auto* rx : {&ordinalRx, &floorNumberRx}) {
    if (auto m = rx->match(lower); m.hasMatch())
      return translate(QStringLiteral("ordinalFloor"), {localizedOrdinal(readCapture(m, 1).value_or(0))});
  }
  for (const auto* rx : {&basementRx, &bLevelRx}) {
    if (auto m = rx->match(lower); m.hasMatch()) {
      // In "Basement -2" the optional hyphen of the pattern takes the sign, so n is 2. Only a
      // second sign makes n negative, and the level is then shown without it.
      const std::int64_t n = readCapture(m, 1).value_or(0);
      // The magnitude as unsigned: the 64-bit minimum has no signed absolute value.
      const quint64 level = n < 0 ? quint64(0) - static_cast<quint64>(n) : static_cast<quint64>(n);
      const QLocale locale = toolkitLocale(LocaleController::instance().locale());
      return translate(QStringLiteral("basementFloor"), {}, {{QStringLiteral("level"), locale.toString(level)}});
    }
  }
  if (plainBasementRx.match(lower).hasMatch()) return translate(QStringLiteral("basement"));
  return s;
}

QString shownNodeName(const std::optional<std::string>& type, const std::string& name) {
  // Only floors have names to translate. A node of another type, or with none, shows its name
  // unchanged, even if it reads like a floor.
  if (type && QString::fromStdString(*type).compare(QLatin1String("floor"), Qt::CaseInsensitive) == 0)
    return localizedFloorName(name);
  return QString::fromStdString(name);
}

}  // namespace tenvora
