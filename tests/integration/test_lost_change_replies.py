"""Changes of several steps whose reply was lost on the way: what the system did with that step is not known, so
nothing more is sent (no restore, no second way, no undo); the command fails with the lost reply's reason, exit 255.
A step the system answered with a failure is still mended as before."""
import re
import unittest

from test_cut_replies import CUT, SharedCutSimulator
from test_json import json_documents

OLD_TIME = "2027-01-01T01:00:00-06:00"
NEW_TIME = "2027-01-08T03:17:31-06:00"
UPDATE = ["powerscheduler", "update", "N1", NEW_TIME, "on"]
UNKNOWN = "Error: Update failed - the state of schedule 'N1' is not known; see it with 'enumerate powerscheduler'"


def actions(records):
    return [r["action"] for r in records]


class PowerSchedulerTest(SharedCutSimulator, unittest.TestCase):
    """`update` deletes the schedule and creates it anew, the old one sent again only after the system refused the
    new one; `clear` goes to each of the scheduler's instances."""

    def setUp(self):
        for words in (["powerscheduler", "clear"], ["powerscheduler", "add", OLD_TIME, "on", "N1"]):
            result, shown, _ = self.run_words(words, False)
            self.assertEqual(result.returncode, 0, shown)

    def held(self):
        """The times the system holds for N1 (none when it holds no N1)."""
        result, shown, _ = self.run_words(["raw", "ei", "Vorn_PowerScheduler"], False)
        self.assertEqual(result.returncode, 0, shown)
        instances = [dict(re.findall(r"(?m)^\s*(\w+)\s*= (.*)$", block)) for block in shown.split("Instance ")[1:]]
        return [i["Datetime"] for i in instances if i.get("Name") == "N1"]

    def update(self, as_json, words=UPDATE, **switches):
        """Updates N1; the result, its last answer (the text output, or the last JSON document), all it wrote, and
        the requests the system got."""
        result, shown, records = self.run_words(words, as_json, "-T", "3", **switches)
        answer = json_documents(result.stdout)[-1] if as_json else shown
        return result, answer, shown, records

    def clean_run(self, words):
        """The requests of an update without a cut, on a fresh N1."""
        self.setUp()
        return self.update(False, words)[3]

    def test_a_lost_reply_ends_the_update_with_the_state_unknown(self):
        # (the step whose reply is cut, the update's words, the nth request of that action, what N1 is then)
        bad_date = ["powerscheduler", "update", "N1", "2027-13-99", "on"]
        cases = [
            ("delete", UPDATE, "DeleteSchedulePowerTimer", 0, []),
            ("create", UPDATE, "SchedulePowerTimer", 0, [NEW_TIME]),
            # The system refuses the new time (a failure status): the old schedule goes out again, and its own
            # reply is lost.
            ("restore", bad_date, "SchedulePowerTimer", 1, [OLD_TIME]),
        ]
        for step, words, action, nth, holds in cases:
            drop_after = [i for i, r in enumerate(self.clean_run(words)) if r["action"] == action][nth]
            for as_json in (False, True):
                with self.subTest(step=step, json=as_json):
                    self.setUp()
                    result, answer, shown, records = self.update(as_json, words, **{"drop-after": drop_after})
                    self.assertEqual(result.returncode, 255, shown)
                    self.assertEqual(len(records), drop_after + 1, "requests after the lost reply")
                    self.assertNotIn("could not", shown)
                    self.assertNotIn("restored", shown)
                    if as_json:
                        self.assertEqual(answer["ErrorMessage"], UNKNOWN, shown)
                        self.assertIn(CUT, answer["VerboseMessage"])
                    else:
                        self.assertIn(UNKNOWN + "\nReason: " + CUT + "\n", shown)
                        self.assertEqual(shown.count("Reason: "), 1, shown)
                    self.assertEqual(self.held(), holds)

    def test_a_lost_clear_sends_nothing_more(self):
        # The clear goes to each of the scheduler's instances in turn: none after one whose reply was lost.
        def two_schedules():
            self.setUp()
            added, shown, _ = self.run_words(["powerscheduler", "add", OLD_TIME, "on", "N2"], False)
            self.assertEqual(added.returncode, 0, shown)

        two_schedules()
        _, _, records = self.run_words(["powerscheduler", "clear"], False)
        drop_after = actions(records).index("ClearAllSchedulePowerTimers")
        for as_json in (False, True):
            with self.subTest(json=as_json):
                two_schedules()
                result, shown, records = self.run_words(["powerscheduler", "clear"], as_json, "-T", "3",
                                                        **{"drop-after": drop_after})
                self.assertEqual(result.returncode, 255, shown)
                self.assertIn(CUT, shown)
                self.assertEqual(len(records), drop_after + 1, "requests after the lost reply")

    def test_a_refused_schedule_is_put_back(self):
        # A failure status and a fault are answers: the old schedule goes out again.
        cases = [
            ("status", ["powerscheduler", "update", "N1", "2027-13-99", "on"], {},
             "Error: Update failed - previous schedule 'N1' restored", [OLD_TIME]),
            ("fault", UPDATE, {"fault-on": ["Vorn_PowerScheduler/SchedulePowerTimer"]},
             "Error: Update failed - previous schedule 'N1' could not be restored", []),
        ]
        for name, words, switches, said, holds in cases:
            with self.subTest(answer=name):
                self.setUp()
                result, _, shown, records = self.update(False, words, **switches)
                self.assertEqual(result.returncode, 255, shown)
                self.assertEqual(actions(records).count("SchedulePowerTimer"), 2, "the create and the restore")
                self.assertIn(said, shown)
                self.assertNotIn("not known", shown)
                self.assertEqual(self.held(), holds)


if __name__ == "__main__":
    unittest.main()
