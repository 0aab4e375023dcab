// Databases with duplicate persons for the duplicate-merging tests:
// imported through the storing pass, then given other spellings of
// addresses, marks and persons by hand; the job run to its end with a
// recording host.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/vmfil32/import/store_invariants.h"
#include "tests/vellam32/maintenance/job_fixture.h"
#include "tests/vmfil32/import/storing_fixture.h"
#include "vellam32/maintenance/duplicatesjob.h"
#include "vmfil32/store/catalogue.h"
#include "vmfil32/store/persons.h"
#include "vmfil32/store/settings.h"
#include "vmfil32/store/tickbudget.h"
#include "vmfil32/store/tuning.h"

namespace duptest {

using importtest::Msg;

struct RecordingHost : jobtest::Recording<vm::maintenance::DuplicatesHost> {
  void showNumbers(const vm::maintenance::DuplicateNumbers& n) override { numbers = n; }
  vm::maintenance::DuplicateNumbers numbers;
};

class DuplicatesTest : public jobtest::JobTest {
 protected:
  // The job over the active database from Begin to its end; `onTick` sees
  // the job after each tick. A spent budget makes every tick one batch.
  void run(std::function<void(const vm::maintenance::DuplicatesJob&)> onTick = nullptr,
           int budgetMs = vm::kDefaultTickBudgetMs) {
    host = RecordingHost{};
    vm::maintenance::DuplicatesJob job(host);
    ASSERT_TRUE(job.open());
    ASSERT_TRUE(job.begin());
    while (job.running()) {
      job.tick(vm::TickBudget(budgetMs));
      if (onTick) onTick(job);
    }
    result = job.result();
    job.closeFiles();
  }

  // The batch size from the slowest speed (50).
  static void slowestSpeed() {
    int32_t speed = 1;
    std::string none;
    Konfig(KonfigSet2, CfgSpeedDupElim, speed, none);
    SpeedVal(SpeedDerive);
  }

  // Every person of the open database by its person string.
  static std::map<std::string, PersonRecord> persons() {
    std::map<std::string, PersonRecord> out;
    for (const PersonRecord& p : storecheck::rows<PersonRecord>(Person)) out[p.PERSONSTRING.clip()] = p;
    return out;
  }
  // Every alias of the open database: its string and the person it leads to.
  static std::map<std::string, uint32_t> aliases() {
    std::map<std::string, uint32_t> out;
    for (const PlinkRecord& a : storecheck::rows<PlinkRecord>(PLINK)) out[a.PERSONSTRING.clip()] = a.PERSONID;
    return out;
  }
  // Changes a person of the open database, found by name and address.
  template <class Change>
  static void changePerson(const std::string& name, const std::string& address, Change change) {
    Person.clear();
    PER.PERSONSTRING = PersonString(name, address);
    ASSERT_EQ(Person.get(PER_StringKey), 0) << name;
    change(PER);
    ASSERT_EQ(Person.put(), 0);
  }

  RecordingHost host;
};

}  // namespace duptest
