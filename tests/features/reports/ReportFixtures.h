/*
 * Supplies the data and the tools the report tests share. Small builders fill one record each, and
 * sunriseLedger joins them through their ids into a complete ledger that tests then alter. The
 * poppler helpers turn PDF bytes back into text, font lists and page counts, and rawKeysIn
 * searches such text for keys that were not translated. ReportLanguage switches the global
 * language and calendar for the length of a scope. Functions defined here are inline because
 * several test files include the header.
 */
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "features/reports/domain/ReportRecords.h"

namespace tenvora::test {

inline DateTime day(int y, int m, int d) { return DateTime::local(y, m, d); }

inline Property property(std::string id, std::string name, PropertyType type, std::optional<std::string> parent = {},
                         std::vector<PropertyOwner> owners = {}) {
  Property p;
  p.propertyId = std::move(id);
  p.propertyName = std::move(name);
  p.propertyType = type;
  p.parentId = std::move(parent);
  // An empty list leaves owners unset, so a property without owners looks the same as one whose
  // owners were reset.
  if (!owners.empty()) p.owners = std::move(owners);
  return p;
}

// The name doubles as the id and must be copied there before it is moved away. Two owners of the
// same name would share an id.
inline PropertyOwner owner(std::string name, bool primary = false) {
  PropertyOwner o;
  o.id = name;
  o.name = std::move(name);
  o.isPrimary = primary;
  return o;
}

// An end of nullopt makes an open contract.
inline Contract contract(std::string id, std::string tenant, std::string propertyId, DateTime start,
                         std::optional<DateTime> end) {
  Contract c;
  c.contractId = std::move(id);
  c.tenantId = std::move(tenant);
  c.propertyId = std::move(propertyId);
  c.contractStartDate = start;
  c.contractEndDate = end;
  return c;
}

// Cycle and rent may both be nullopt, which the agreement test uses to reach the defaults of one
// month and a zero amount.
inline Agreement agreement(std::string id, std::string contractId, std::optional<std::int64_t> cycle,
                           std::optional<double> rent) {
  Agreement a;
  a.agreementId = std::move(id);
  a.contractId = std::move(contractId);
  a.paymentCycle = cycle;
  a.rentPrice = rent;
  return a;
}

inline Payment payment(std::string agreementId, std::optional<DateTime> paid, std::optional<double> amount,
                       std::optional<std::int64_t> forCycle = 1) {
  Payment p;
  p.agreementId = std::move(agreementId);
  p.actualPayedDate = paid;
  p.paidAmount = amount;
  p.paidForCycle = forCycle;
  return p;
}

inline Tenant tenant(std::string id, std::string first, std::optional<std::string> last = {}) {
  Tenant t;
  t.tenantId = std::move(id);
  t.tenantFirstName = std::move(first);
  t.tenantLastName = std::move(last);
  return t;
}

// A log without resolvedAt is a pending expense; with a date it counts in the ledger's expense
// total.
inline PropertyLog expense(std::string propertyId, std::string title, std::optional<double> amount,
                           std::optional<DateTime> resolvedAt, std::optional<DateTime> createdAt = {}) {
  PropertyLog l;
  l.propertyId = std::move(propertyId);
  l.logType = "expense";
  l.title = std::move(title);
  l.amount = amount;
  l.resolvedAt = resolvedAt;
  l.createdAt = createdAt;
  return l;
}

// Site Sunrise > Tower B > 2nd Floor > Room 101 (owners on the building), Abebe's 2025 lease of the room.
inline ReportRecords sunriseLedger() {
  // Tests reach into these lists by position, such as properties[1] for the building and
  // contracts[0] for the lease, so new entries belong at the end. The amounts are fixed in
  // expected cells too: 3 x 1000 paid, 250 resolved and 400 pending.
  ReportRecords r;
  r.properties = {property("site", "Sunrise", PropertyType::site),
                  property("bldg", "Tower B", PropertyType::building, "site", {owner("Alem"), owner("Bekele", true)}),
                  property("floor", "2nd Floor", PropertyType::floor, "bldg"),
                  property("room", "101", PropertyType::room, "floor")};
  r.contracts = {contract("c1", "t1", "room", day(2025, 1, 1), day(2025, 12, 31))};
  r.agreements = {agreement("a1", "c1", 1, 1000)};
  r.payments = {payment("a1", day(2025, 1, 2), 1000), payment("a1", day(2025, 2, 1), 1000),
                payment("a1", day(2025, 3, 3), 1000)};
  r.tenants = {tenant("t1", "Abebe", "Kebede")};
  r.logs = {expense("room", "Plumbing", 250, day(2025, 3, 10)), expense("room", "Paint", 400, std::nullopt)};
  return r;
}

// Output of a poppler tool run on the bytes; empty when the tool is missing.
inline QString popplerOutput(const QString& tool, const QByteArray& pdf, QStringList args) {
  QTemporaryDir dir;
  const QString in = dir.filePath("in.pdf");
  QFile f(in);
  f.open(QIODevice::WriteOnly);
  f.write(pdf);
  // The tool reads the file from disk, so it has to be closed and thereby flushed before the
  // start.
  f.close();
  QProcess p;
  // The input path goes behind the options. pdftotext also needs "-" as its output, or it would
  // write a text file and leave standard output empty.
  args << in;
  if (tool == "pdftotext") args << "-";
  p.start(tool, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
// The layout option keeps text of one row on one line, padded with spaces; tests call simplified()
// to reduce the padding to single spaces.
inline QString pdfText(const QByteArray& pdf) { return popplerOutput("pdftotext", pdf, {"-layout"}); }
inline QString pdfFontList(const QByteArray& pdf) { return popplerOutput("pdffonts", pdf, {}); }
// Takes the number behind the six characters of "Pages:", so "Pages:   3" gives 3. Without such a
// line, as when pdfinfo can't run, the result is 0.
inline int pdfPageCount(const QByteArray& pdf) {
  const QString info = popplerOutput("pdfinfo", pdf, {});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return 0;
}
// Writes the PDF's pages as PNG into the render folder: <name>-<page>.png.
void rasterizePdf(const QByteArray& pdf, const QString& name, int firstPage = 1, int lastPage = 1);

}  // namespace tenvora::test

#include "core/calendar/CalendarMode.h"
#include "core/l10n/Translate.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/TextTable.h"

#include <QRegularExpression>
#include <QStringList>
#include "tests/support/EventLoop.h"

namespace tenvora::test {

// The words of a document's text that are text keys shown as themselves: keys written in camel case,
// and in a document of another language any key at all.
inline QStringList rawKeysIn(const QString& text, bool otherLanguage) {
  static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_]*"));
  // Needs a lower-case start and a capital or underscore later on: yearlyTaxReport matches, total
  // and Total don't.
  static const QRegularExpression camel(QStringLiteral("^[a-z][a-z0-9]*[A-Z_][A-Za-z0-9_]*$"));
  const EnglishTranslations en;
  QStringList out;
  for (const auto& m : word.globalMatch(text)) {
    const QString w = m.captured();
    if (!en[w]) continue;
    // In English a plain lower-case word may be both a key and its correct text, so only camel
    // case is reported. In another language any key with a lower-case start is suspicious;
    // capitalised words are passed over unless the pattern matches.
    if (camel.match(w).hasMatch() || (otherLanguage && w.front().isLower())) out << w;
  }
  out.removeDuplicates();
  return out;
}

// Amharic and/or the Ethiopian calendar while it lives.
class ReportLanguage {
 public:
  // The locale is switched only for Amharic, but the calendar is set either way. runTask waits for
  // the switch, so texts built afterwards already use it.
  explicit ReportLanguage(bool amharic, bool ethiopian = false) {
    if (amharic) runTask(LocaleController::instance().switchLocale(AppLocale::am));
    setEthiopianCalendarEnabled(ethiopian);
  }
  // Goes back to English and the Gregorian calendar rather than to the earlier state, so an inner
  // instance would also end the settings of an outer one.
  ~ReportLanguage() {
    runTask(LocaleController::instance().switchLocale(AppLocale::en));
    setEthiopianCalendarEnabled(false);
  }
};

}  // namespace tenvora::test
