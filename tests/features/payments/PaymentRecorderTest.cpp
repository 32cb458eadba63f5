/*
 * Runs PaymentRecorder and its action lock without opening a real sheet: scripted prompts answer
 * each question, and a callback collects the events that would go to the lease holder. A due entry
 * passes the completion check, the choice of a date and, if the contract's end cuts its cycle, an
 * adjustment and a confirmation before it becomes a RecordPaymentEvent. The tests stop that path
 * at its various steps and check what was asked and what was sent. Scripted answers have to be
 * queued before the call, because the prompts normally answer inside it. Time comes from a fake
 * clock, which lets the two-second lock be checked to the microsecond.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "features/payments/domain/PaymentDraft.h"
#include "features/payments/domain/PaymentRecorder.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {
namespace {

using namespace std::chrono_literals;

// Answers each sheet from a script; an empty script dismisses.
class ScriptedPrompts final : public PaymentPrompts {
 public:
  // Answers are used up from the front. A queued nullopt dismisses a sheet just as an empty queue
  // does.
  std::deque<std::optional<DateTime>> dates;
  std::deque<std::optional<AdjustmentAnswer>> adjustments;
  std::deque<bool> confirms;
  std::vector<AdjustmentOffer> offers;
  std::vector<ConfirmationInfo> confirmations;
  std::vector<DueEntry> completedEntries;
  std::vector<QString> warnings;
  // Holds the date answer until release() when set: a screen closing in between.
  bool holdDate = false;
  // Set only once a date has been asked for with holdDate on; calling it earlier would throw, as
  // an empty std::function does.
  std::function<void()> release;

  void chooseDate(const DateTime&, std::function<void(std::optional<DateTime>)> done) override {
    // The answer leaves the queue when the question is asked, even if it is held back; release()
    // merely delivers it.
    auto answer = take(dates);
    if (holdDate) {
      // Callback and answer are copied, since chooseDate() returns long before they are used.
      release = [done, answer] { done(answer); };
      return;
    }
    done(answer);
  }
  void adjust(const AdjustmentOffer& offer, std::function<void(std::optional<AdjustmentAnswer>)> done) override {
    // The offer is noted before the answer, because answering carries the recorder on to its next
    // step within this same call.
    offers.push_back(offer);
    done(take(adjustments));
  }
  void confirm(const ConfirmationInfo& info, std::function<void(bool)> done) override {
    confirmations.push_back(info);
    // With no scripted answer the confirmation counts as declined.
    const bool yes = !confirms.empty() && confirms.front();
    if (!confirms.empty()) confirms.pop_front();
    done(yes);
  }
  void completed(const DueEntry& entry) override { completedEntries.push_back(entry); }
  void warn(const QString&, const QString& description) override { warnings.push_back(description); }

 private:
  template <class T>
  static std::optional<T> take(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

// The recorder is declared last, so it is built after the prompts, clock and event list it uses
// and is destroyed before them. It sits behind a pointer so that a test can destroy it early, as a
// closing screen would.
struct Fixture {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 20, 9, 0));
  ScriptedPrompts prompts;
  std::vector<RecordPaymentEvent> sent;
  std::unique_ptr<PaymentRecorder> recorder = std::make_unique<PaymentRecorder>(
      [this](LeaseEvent e) {
        // Returning here on another kind of event keeps the std::get below from throwing.
        ASSERT_TRUE(std::holds_alternative<RecordPaymentEvent>(e));
        sent.push_back(std::get<RecordPaymentEvent>(e));
      },
      prompts, clock);
};

// An end of nullopt makes the contract open-ended.
ContractModel contract(const std::string& id, DateTime start, std::optional<DateTime> end) {
  ContractModel c;
  c.contractId = id;
  c.propertyId = "room-" + id;
  c.contractStartDate = start;
  c.contractEndDate = end;
  return c;
}

AgreementModel agreement(std::optional<double> rent, std::optional<std::int64_t> cycle) {
  AgreementModel a;
  a.agreementId = "ag-1";
  a.rentPrice = rent;
  a.paymentCycle = cycle;
  return a;
}

DueEntry dueEntry(const ContractModel& c, const AgreementModel& a, DateTime due) {
  DueEntry e;
  e.contract = c;
  e.agreement = a;
  e.dueDate = due;
  e.amount = a.rentPrice.value_or(0.0);
  // Twelve months, with the paid months left at their default, keep an entry short of completion;
  // tests of a finished contract set these fields themselves.
  e.contractDuration = 12;
  return e;
}

TEST(PaymentActionLock, RefusesInsideTheWindowAndTellsTheSecondsLeft) {
  struct Case {
    std::chrono::microseconds after;
    bool accepted;
    const char* wait;
  };
  // The time left is cut to whole milliseconds and then rounded up to seconds. After 1,000,001 us
  // there are 999 ms left, told as 1 second; after 1,998,999 us there is 1 ms, still 1 second;
  // after 1,999,999 us the single microsecond left is cut to 0 ms and told as 0 seconds. At
  // exactly two seconds the window is over.
  const Case cases[] = {
      {0us, false, "You can record another payment in 2 seconds."},
      {1'000'001us, false, "You can record another payment in 1 second."},
      {1'998'999us, false, "You can record another payment in 1 second."},
      {1'999'999us, false, "You can record another payment in 0 seconds."},
      {2'000'000us, true, ""},
  };
  for (const auto& c : cases) {
    Fixture f;
    const auto start = f.clock->nowUtc();
    const auto entry = dueEntry(contract("c1", DateTime::local(2026, 1, 1), std::nullopt), agreement(1000, 1),
                                DateTime::local(2026, 2, 1));
    // This call asks no date and sends at once. The second one uses the same entry, so both
    // compete for the same lock.
    ASSERT_TRUE(f.recorder->recordPayment(entry));
    f.clock->set(start.add(c.after));
    EXPECT_EQ(f.recorder->recordPayment(entry), c.accepted) << c.after.count();
    EXPECT_EQ(f.sent.size(), c.accepted ? 2u : 1u);
    if (!c.accepted && *c.wait) {
      ASSERT_EQ(f.prompts.warnings.size(), 1u);
      EXPECT_EQ(f.prompts.warnings[0].toStdString(), c.wait);
    }
  }
}

TEST(PaymentActionLock, ARefusalDoesNotRestartTheWindowAndKeysAreApart) {
  auto clock = std::make_shared<FakeClock>();
  PaymentActionLock lock(clock);
  EXPECT_TRUE(lock.tryAcquire("payment_record_a"));
  clock->advance(1500ms);
  EXPECT_FALSE(lock.tryAcquire("payment_record_a"));
  EXPECT_TRUE(lock.tryAcquire("payment_record_b"));
  clock->advance(500ms);
  // Exactly 2,000 ms after the first success. Had the refusal at 1,500 ms restarted the window,
  // this would be refused too.
  EXPECT_TRUE(lock.tryAcquire("payment_record_a"));
  // The new success opens a full window of its own, while a key that was not used before has
  // nothing left to wait for.
  EXPECT_EQ(lock.remainingMillis("payment_record_a"), 2000);
  EXPECT_EQ(lock.remainingMillis("payment_record_unknown"), 0);
  // Less than a millisecond left still refuses, and tells 0 seconds.
  clock->advance(1'999'999us);
  EXPECT_FALSE(lock.tryAcquire("payment_record_a"));
  // Zero milliseconds left does not mean that the key is free, so tryAcquire() has to decide and
  // this value serves the message alone.
  EXPECT_EQ(lock.remainingMillis("payment_record_a"), 0);
  EXPECT_EQ(recordWaitMessage(0).description, "You can record another payment in 0 seconds.");
}

TEST(PaymentRecorder, ADirectEntryRecordsRentAndCycleOnTheChosenDateAndMarksProcessing) {
  struct Case {
    std::optional<double> rent;
    std::optional<std::int64_t> cycle;
    double paid;
    std::int64_t months;
  };
  // The second case has neither rent nor cycle: the payment is still sent, with 0.0 as the amount
  // and one month.
  for (const auto& c : {Case{3000, 3, 3000, 3}, Case{std::nullopt, std::nullopt, 0.0, 1}}) {
    Fixture f;
    // Differs from the due date of 1 January and carries a time of day, so the check below shows
    // that the chosen moment is recorded unchanged.
    const auto chosen = DateTime::local(2026, 1, 18, 15, 30);
    f.prompts.dates.push_back(chosen);
    f.recorder->recordDueEntry(dueEntry(contract("c1", DateTime::local(2025, 1, 1), DateTime::local(2027, 1, 1)),
                                        agreement(c.rent, c.cycle), DateTime::local(2026, 1, 1)));
    ASSERT_EQ(f.sent.size(), 1u);
    const auto& p = f.sent[0].payment;
    EXPECT_EQ(p.paidAmount, c.paid);
    EXPECT_EQ(p.paidForCycle, c.months);
    EXPECT_EQ(p.actualPayedDate, chosen);
    EXPECT_EQ(p.agreementId, "ag-1");
    EXPECT_EQ(p.propertyId, "room-c1");
    EXPECT_FALSE(p.paymentId.has_value());
    // The event names the contract, not the payment or the agreement, and the processing mark is
    // kept under that same id.
    EXPECT_EQ(f.sent[0].itemId, "c1");
    EXPECT_TRUE(f.recorder->isProcessing("c1"));
    EXPECT_TRUE(f.prompts.offers.empty());
  }
}

// A 3-month cycle at 3,000 cut by an end two months and ten days after the due date.
DueEntry cutEntry(DateTime end) {
  // The contract starts on 1 October and three months are paid, which makes 1 January the next due
  // date.
  auto e = dueEntry(contract("c2", DateTime::local(2025, 10, 1), end), agreement(3000, 3), DateTime::local(2026, 1, 1));
  e.proRatedAmount = 1.0;  // the schedule's mark; the amount is computed again
  e.proRatedCycle = 3;
  // Three of six months paid leaves the entry open; raising the paid months to six is what makes
  // it complete in a later test.
  e.contractDuration = 6;
  e.totalDurationPaidFor = 3;
  return e;
}

TEST(PaymentRecorder, ACutCycleAsksForTheAdjustmentThenTheConfirmation) {
  struct Case {
    const char* name;
    std::optional<QString> amountText;  // none: confirm the prefill unchanged
    QString monthsText;
    bool confirm;
    std::optional<double> amount;  // none: the exact computed amount
    std::int64_t months;
    bool recorded;
  };
  // Text that can't be read falls back to the computed amount and the three months of the offer,
  // instead of stopping the recording. A declined confirmation sends nothing, though its months
  // are still shown.
  const Case cases[] = {
      {"unchanged", std::nullopt, "3", true, std::nullopt, 3, true},
      {"typed with grouping and symbol", QString("1,250.50 Br"), "2", true, 1250.5, 2, true},
      {"unreadable fields", QString("abc"), "x", true, std::nullopt, 3, true},
      {"confirmation dismissed", std::nullopt, "3", false, std::nullopt, 3, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.prompts.dates.push_back(DateTime::local(2026, 1, 2));
    f.prompts.confirms.push_back(c.confirm);
    const auto entry = cutEntry(DateTime::local(2026, 3, 11));
    // The sheet answer is only known once the offer is seen.
    struct Relay final : PaymentPrompts {
      // Passes the other prompts on to the scripted ones and replaces the adjustment alone, since
      // confirming the prefill means returning the very text the offer brought.
      ScriptedPrompts& inner;
      const Case& c;
      Relay(ScriptedPrompts& i, const Case& cc) : inner(i), c(cc) {}
      void chooseDate(const DateTime& d, std::function<void(std::optional<DateTime>)> done) override {
        inner.chooseDate(d, std::move(done));
      }
      void adjust(const AdjustmentOffer& o, std::function<void(std::optional<AdjustmentAnswer>)> done) override {
        // Noted here directly, because the inner adjust() would answer from its empty script and
        // so dismiss the sheet.
        inner.offers.push_back(o);
        done(AdjustmentAnswer{c.amountText.value_or(o.amountText), c.monthsText});
      }
      void confirm(const ConfirmationInfo& i, std::function<void(bool)> done) override { inner.confirm(i, std::move(done)); }
      void completed(const DueEntry& e) override { inner.completed(e); }
      void warn(const QString& t, const QString& d) override { inner.warn(t, d); }
    } relay(f.prompts, c);
    // The fixture's recorder is tied to the plain scripted prompts, so a second one is built
    // around the relay; it fills the same list of sent events.
    PaymentRecorder recorder([&](LeaseEvent e) { f.sent.push_back(std::get<RecordPaymentEvent>(e)); }, relay, f.clock);
    recorder.recordDueEntry(entry);
    ASSERT_EQ(f.prompts.offers.size(), 1u) << c.name;
    const auto& offer = f.prompts.offers[0];
    EXPECT_EQ(offer.standardMonths, 3);
    // Two full months and ten days still count as three months, so the adjustment lowers the
    // amount and not the number of months.
    EXPECT_EQ(offer.adjustedMonths, 3);
    // At 1,000 a month, January and February make 2,000, and the ten days up to 11 March add less
    // than a third month.
    EXPECT_GT(offer.adjustedAmount, 2000.0);
    EXPECT_LT(offer.adjustedAmount, 3000.0);
    EXPECT_FALSE(offer.breakdown.empty());
    ASSERT_EQ(f.prompts.confirmations.size(), 1u) << c.name;
    EXPECT_EQ(f.prompts.confirmations[0].cycleCount, c.months);
    ASSERT_EQ(f.sent.size(), c.recorded ? 1u : 0u) << c.name;
    if (!c.recorded) continue;
    EXPECT_DOUBLE_EQ(*f.sent[0].payment.paidAmount, c.amount.value_or(offer.adjustedAmount)) << c.name;
    EXPECT_EQ(f.sent[0].payment.paidForCycle, c.months) << c.name;
    EXPECT_EQ(f.sent[0].payment.actualPayedDate, DateTime::local(2026, 1, 2));
  }
}

TEST(PaymentRecorder, ACutCycleEqualToAFullOneRecordsAtOnce) {
  Fixture f;
  f.prompts.dates.push_back(DateTime::local(2026, 1, 2));
  // Three months from 1 January end on 1 April, just where the contract does. The entry still
  // carries the mark of a cut cycle, but the amount computed again is the full 3,000, so there is
  // nothing to adjust.
  f.recorder->recordDueEntry(cutEntry(DateTime::local(2026, 4, 1)));
  EXPECT_TRUE(f.prompts.offers.empty());
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0].payment.paidAmount, 3000.0);
  EXPECT_EQ(f.sent[0].payment.paidForCycle, 3);
}

TEST(PaymentRecorder, DismissalsCompletionAndAClosedScreenRecordNothing) {
  {
    Fixture f;  // date sheet dismissed
    f.recorder->recordDueEntry(cutEntry(DateTime::local(2026, 3, 11)));
    EXPECT_TRUE(f.sent.empty());
  }
  {
    Fixture f;  // adjustment dismissed
    f.prompts.dates.push_back(DateTime::local(2026, 1, 2));
    f.recorder->recordDueEntry(cutEntry(DateTime::local(2026, 3, 11)));
    EXPECT_EQ(f.prompts.offers.size(), 1u);
    EXPECT_TRUE(f.prompts.confirmations.empty());
    EXPECT_TRUE(f.sent.empty());
  }
  {
    Fixture f;  // paid months reached the duration, and an open-ended contract (duration 0)
    auto done = cutEntry(DateTime::local(2026, 3, 11));
    done.totalDurationPaidFor = 6;
    auto openEnded = dueEntry(contract("c3", DateTime::local(2025, 1, 1), std::nullopt), agreement(10, 1),
                              DateTime::local(2026, 1, 1));
    openEnded.contractDuration = 0;
    // Queued as a probe: it would be used up if either entry got as far as asking for a date.
    f.prompts.dates.push_back(DateTime::local(2026, 1, 2));
    f.recorder->recordDueEntry(done);
    f.recorder->recordDueEntry(openEnded);
    EXPECT_EQ(f.prompts.completedEntries.size(), 2u);
    EXPECT_EQ(f.prompts.dates.size(), 1u);  // no date was asked
    EXPECT_TRUE(f.sent.empty());
  }
  {
    Fixture f;  // the screen closes while the date sheet is open
    f.prompts.holdDate = true;
    f.prompts.dates.push_back(DateTime::local(2026, 1, 2));
    f.recorder->recordDueEntry(dueEntry(contract("c1", DateTime::local(2025, 1, 1), DateTime::local(2027, 1, 1)),
                                        agreement(100, 1), DateTime::local(2026, 1, 1)));
    // The pending date callback now outlives its recorder. Releasing it has to do nothing, without
    // touching the destroyed object.
    f.recorder.reset();
    f.prompts.release();
    EXPECT_TRUE(f.sent.empty());
  }
}

TEST(PaymentRecorder, HistoryPageRecordsByThePaidCycles) {
  const auto start = DateTime::local(2026, 1, 1);
  // Monthly cycles from 1 January with the end on 11 April: after two paid months the cycle from 1
  // March is full, after three the one from 1 April has ten days, and after four the due date of 1
  // May is past the end.
  const auto c = contract("h1", start, DateTime::local(2026, 4, 11));
  const auto a = agreement(1000, 1);
  auto paid = [](int n) {
    std::vector<PaymentModel> ps(n);
    // Every payment bears the same date, so the next due date can follow only from the months they
    // count for.
    for (auto& p : ps) p.actualPayedDate = DateTime::local(2026, 1, 1);  // paidForCycle unset counts 1
    return ps;
  };
  const auto date = DateTime::local(2026, 2, 5);
  {
    Fixture f;  // two months paid: a full month is next
    f.recorder->recordOnDate(c, paid(2), a, date);
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].payment.paidAmount, 1000.0);
    EXPECT_EQ(f.sent[0].payment.actualPayedDate, date);
    EXPECT_TRUE(f.prompts.offers.empty());
  }
  {
    Fixture f;  // three paid: ten days left, the adjustment sheet
    // The date is passed in, so no date sheet comes up and the adjustment is the first question.
    f.recorder->recordOnDate(c, paid(3), a, date);
    ASSERT_EQ(f.prompts.offers.size(), 1u);
    EXPECT_EQ(f.prompts.offers[0].adjustedMonths, 1);
    EXPECT_LT(f.prompts.offers[0].adjustedAmount, 1000.0);
  }
  {
    Fixture f;  // four paid: due is past the end
    f.recorder->recordOnDate(c, paid(4), a, date);
    EXPECT_EQ(f.prompts.completedEntries.size(), 1u);
    EXPECT_TRUE(f.sent.empty());
  }
}

TEST(PaymentRecorder, PanelCountsUnsetMonthsAsOneAndHandsTheDateOn) {
  Fixture f;
  const auto c = contract("p1", DateTime::local(2026, 1, 1), DateTime::local(2027, 1, 1));
  std::vector<PaymentModel> ps(2);
  ps[0].actualPayedDate = DateTime::local(2026, 1, 1);
  ps[0].paidForCycle = 2;
  ps[1].actualPayedDate = DateTime::local(2026, 3, 1);  // unset
  // Two months and one for the unset payment make three, and three months after 1 January is 1
  // April.
  EXPECT_EQ(panelEntry(c, agreement(100, 1), ps, c.contractStartDate).dueDate, DateTime::local(2026, 4, 1));
  std::optional<DateTime> handed;
  f.prompts.dates.push_back(DateTime::local(2026, 4, 3));
  f.recorder->startPanelRecording(c, agreement(100, 1), ps, c.contractStartDate,
                                  [&](const DateTime& d) { handed = d; });
  // The date goes to the callback before startPanelRecording() returns, because the scripted
  // prompt answers at once.
  EXPECT_EQ(handed, DateTime::local(2026, 4, 3));
  EXPECT_TRUE(f.sent.empty());  // the history page records it
}

}  // namespace
}  // namespace tenvora::test
