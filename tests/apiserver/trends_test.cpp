// The weekly trends: ISO weeks in UTC across a year boundary (2026-12-31 and
// 2027-01-01 in 2026-W53, 2027-01-04 starting 2027-W01), each week's reports
// and machines (a machine once a week, at its latest report of the week)
// kept as reports arrive and after an upgrade, ranges of days, and the
// chart with its form.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "apiserver/reports/iso_week.h"
#include "apiserver/reports/report_results.h"
#include "apiserver/signin/password_hash.h"
#include "apiserver/store/api_database.h"
#include "apiserver/web/studio_filters.h"
#include "apiserver/web/trend_chart.h"
#include "apiserver/web/what_if_form.h"
#include "tests/apiserver/older_layouts.h"
#include "tests/support/temp_folder.h"
#include "webapi/stats_reader.h"

namespace {

// Checks the weekly trends from calendar arithmetic up to the rendered HTML. Day and At turn
// written dates into the day numbers and seconds the tests compare. The ApiServerTrends fixture
// makes a fresh database, SendAll stores the kSent rows in it one by one, and Trend reads the
// weeks back to be held against ExpectTheKnownWeeks or a table of cases. The order of kSent is
// part of the data: a machine's latest report is the one stored last, not the one with the
// greatest time, so moving a row can change the expected counts. The chart and filter-form tests
// need no database.
int64_t Day(const std::string& text) {
    int64_t day = 0;
    EXPECT_TRUE(ReadCalendarDay(text, day)) << text;
    return day;
}

// Seconds since 1970 of `day` ("YYYY-MM-DD") plus `seconds` into it.
int64_t At(const std::string& day, int64_t seconds) {
    // Day numbers count from 1970-01-01 as 0, and UTC days here have no leap seconds, so
    // 2027-01-04 is day 20822 and its midnight is 20822 * 86400 = 1799020800.
    return Day(day) * 86400 + seconds;
}

// An ISO week belongs to the year its Thursday falls in. 2026-12-31 is itself a Thursday, so the
// Friday, Saturday and Sunday after it still count to 2026-W53, and the Monday 2019-12-30 already
// counts to 2020 because its Thursday is 2020-01-02.
TEST(ApiServerIsoWeeks, NameTheWeeksOfTheirThursdays) {
    // The times sit on the edges where a week could slip: the first second of a Monday, the second
    // before it, and 86399, the last second of a Sunday.
    const struct {
        int64_t at;
        const char* week;
        const char* monday;
    } cases[] = {
        {At("2026-12-31", 0), "2026-W53", "2026-12-28"},
        {At("2027-01-01", 43200), "2026-W53", "2026-12-28"},
        {At("2027-01-03", 86399), "2026-W53", "2026-12-28"},
        {At("2027-01-04", 0), "2027-W01", "2027-01-04"},
        {At("2026-12-28", 0) - 1, "2026-W52", "2026-12-21"},
        {At("2019-12-30", 0), "2020-W01", "2019-12-30"},  // a year's first week starts before it
        {At("2021-01-03", 0), "2020-W53", "2020-12-28"},
        {At("2024-02-29", 3600), "2024-W09", "2024-02-26"},
        {0, "1970-W01", "1969-12-29"},
        {-1, "1970-W01", "1969-12-29"},  // before 1970: rounded down, not toward zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        // The name and the Monday are both derived from the same day number, so a row fails if the
        // two functions disagree about where a week begins.
        EXPECT_EQ(IsoWeekName(DayOf(c.at)), c.week);
        EXPECT_EQ(CalendarDay(WeekStart(DayOf(c.at))), c.monday);
    }
    // These two bounds are also the defaults of an open range in Trend and in the studio filters,
    // so moving either changes what "no limit" means there.
    EXPECT_EQ(CalendarDay(kFirstCalendarDay), "1970-01-01");
    EXPECT_EQ(CalendarDay(kLastCalendarDay), "9999-12-31");
}

// The leap-day rows cover the Gregorian rule: 2028 divides by 4, 2100 divides by 100 but not by
// 400 and so has no 29 February, while 2000 divides by 400 and has one. The other refusals are
// about form: two digits for month and day, both dashes, no sign and nothing after the day.
TEST(ApiServerIsoWeeks, ReadOnlyRealDaysOfTheirYears) {
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"2027-01-04", true},  {"2028-02-29", true},   {"2027-02-29", false}, {"2000-02-29", true},
        {"2100-02-29", false}, {"2027-04-31", false},  {"2027-13-01", false}, {"2027-00-10", false},
        {"2027-1-04", false},  {"2027-01-04 ", false}, {"20270104", false},   {"1969-12-31", false},
        {"9999-12-31", true},  {"+027-01-04", false},  {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t day = -1;
        EXPECT_EQ(ReadCalendarDay(c.text, day), c.read);
        if (c.read) {
            // Writing the day back must give the same text, which checks the value without a
            // second table of day numbers. Refused texts skip this, because nothing here fixes
            // what `day` holds after a refusal.
            EXPECT_EQ(CalendarDay(day), c.text);
        }
    }
}

// Owns a temporary folder for as long as the object lives: the member initializer makes it and the
// destructor removes it with everything inside. An empty path means that no folder was made, which
// SetUp checks before using it.
struct SScratchFolder {
    std::string path = MakeTempFolder("gloamtest-trends");
    ~SScratchFolder() {
        std::error_code ignored;
        // The overload taking an error code is used because the throwing one could let an
        // exception leave a destructor, which ends the program.
        std::filesystem::remove_all(path, ignored);
    }
};

// One report as a client would send it. The account and the host together identify a machine, so
// bob's "shared" and carol's "shared" are two machines.
struct SSent {
    const char* account;
    const char* host;
    const char* glVersion;  // nullptr: an unreadable document
    // Decides the week the report is counted in. It does not decide which report is a machine's
    // latest; the position in kSent does.
    int64_t receivedAt;
    const char* platform;
    const char* vendor;
};

// The verdict follows from the version alone: 4.5 "120%", 2.1 "Yes",
// 1.5 "Just", 1.4 without buffer objects "No".
const SSent kSent[] = {
    {"bob", "shared", "1.4", At("2026-12-30", 9 * 3600), "WGL", "ATI"},
    {"alice", "desk", "2.1", At("2026-12-31", 10 * 3600), "GLX", "Mesa"},
    {"alice", "desk", "4.5", At("2027-01-01", 12 * 3600), "GLX", "Mesa"},  // her latest that week
    {"dave", "laptop", "1.5", At("2027-01-03", 86399), "GLX", "NVIDIA"},
    {"bob", "shared", "1.4", At("2026-12-30", 10 * 3600), "WGL", "ATI"},  // again: one machine
    {"alice", "desk", "2.1", At("2027-01-04", 0), "GLX", "Mesa"},         // the next week
    {"carol", "shared", "1.4", At("2027-01-05", 0), "WGL", "ATI"},  // another account's machine
    {"carol", "shared", nullptr, At("2027-01-06", 0), "", ""},      // a report, no machine
    // Arrives last with an earlier time: still the laptop's latest report,
    // now under Windows.
    {"dave", "laptop", "4.5", At("2026-12-29", 0), "WGL", "NVIDIA"},
};

// The known weeks of kSent.
void ExpectTheKnownWeeks(const STrend& trend) {
    // Fatal on purpose, since the lines below index both weeks. It leaves this helper only, so a
    // calling test goes on after it.
    ASSERT_EQ(trend.weeks.size(), 2u);
    // Weeks come oldest first, so index 0 is the last week of 2026 and index 1 the first week of
    // 2027; the two names refer to the years.
    const SWeekTrend& last = trend.weeks[0];
    EXPECT_EQ(CalendarDay(last.monday), "2026-12-28");
    // Two reports each from bob, alice and dave. Dave's late arrival carries an earlier time, but
    // that time still lies in this week.
    EXPECT_EQ(last.reports, 6);
    EXPECT_EQ(last.machines, 3);
    // Each machine gives the verdict of its latest report in the week: alice's 4.5 replaces her
    // 2.1, and dave's 4.5, stored last, replaces his 1.5. That makes two "120%", with bob's "No"
    // beside them.
    EXPECT_EQ(last.verdicts, (std::map<std::string, int64_t>{{"120%", 2}, {"No", 1}}));
    const SWeekTrend& first = trend.weeks[1];
    EXPECT_EQ(CalendarDay(first.monday), "2027-01-04");
    // Alice's report and carol's two. The unreadable one counts as a report but neither adds a
    // machine nor replaces the "No" of carol's readable one, so there are two machines for three
    // reports.
    EXPECT_EQ(first.reports, 3);
    EXPECT_EQ(first.machines, 2);
    EXPECT_EQ(first.verdicts, (std::map<std::string, int64_t>{{"No", 1}, {"Yes", 1}}));
}

// Gives each test its own database file with one application and four accounts, but no reports; a
// test calls SendAll itself when it wants them.
class ApiServerTrends : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // database that was only half prepared.
        ASSERT_FALSE(folder.path.empty());
        path = folder.path + "/api.sqlite";
        ASSERT_TRUE(database.Create(path)) << database.LastError();
        ASSERT_TRUE(database.AddApplication("demo", "key", "secret")) << database.LastError();
        std::string secret;
        // The id is looked up because a report refers to its application by id, not by the key it
        // was added with.
        ASSERT_TRUE(database.FindApplication("key", applicationId, secret));
        // The four accounts share one hash record, because these tests need the accounts' ids and
        // sign nobody in.
        CPasswordHash hash;
        hash.salt = "salt";
        hash.hash = "hash";
        hash.iterations = kMinPasswordIterations;
        for (const char* name : {"alice", "bob", "carol", "dave"}) {
            ASSERT_TRUE(database.AddAccount(name, hash)) << database.LastError();
            // Indexing the map creates the entry, and the call fills it in, so SendAll can later
            // turn an account name into its id.
            ASSERT_TRUE(database.FindAccount(name, accounts[name], hash));
        }
    }

    // Stores the reports one at a time, as they arrive.
    void SendAll() {
        for (const SSent& sent : kSent) {
            // StoreReports takes a batch; giving it one report per call makes the weekly counts
            // grow step by step, in the order of kSent.
            std::vector<CNewReport> report(1);
            report[0].accountId = accounts[sent.account];
            report[0].applicationId = applicationId;
            report[0].receivedAt = sent.receivedAt;
            // A null version takes the other branch, where the text is not JSON and the verdict is
            // set directly, as there are no members to judge.
            if (sent.glVersion) {
                report[0].document = std::string("{\"glVersion\":\"") + sent.glVersion +
                                     "\",\"glRenderer\":\"r\",\"glVendor\":\"" + sent.vendor +
                                     "\",\"glPlatform\":\"" + sent.platform +
                                     "\",\"glExtensions\":\"\",\"glPlatformExtensions\":\"\","
                                     "\"hostName\":\"" +
                                     sent.host + "\"}";
                std::map<std::string, std::string> members;
                // The results are worked out here, before storing, from the very text that is
                // stored. The upgrade test later has the server judge the same documents again and
                // expects the same weeks, so document and results must belong together.
                ASSERT_TRUE(ReadStatsDocument(report[0].document, members));
                report[0].results = JudgeReport(members);
            } else {
                report[0].document = "not a document";
                report[0].results.verdict = kUnreadableVerdict;
            }
            // A failed ASSERT returns from SendAll alone; the test that called it continues with
            // the reports stored so far, and its counts then fail as well.
            ASSERT_TRUE(database.StoreReports(report)) << database.LastError();
        }
    }

    // Takes the database as an argument so that the upgrade test can read through its own
    // connection. Without further arguments the range is the whole calendar and the filter lets
    // all reports through.
    STrend Trend(CApiDatabase& from, int64_t fromDay = kFirstCalendarDay,
                 int64_t toDay = kLastCalendarDay,
                 const SSignatureFilter& filter = SSignatureFilter()) {
        STrend trend;
        // A non-fatal check, because ASSERT macros need a function returning void; after a failed
        // read the caller still gets the STrend and compares it.
        EXPECT_TRUE(from.ReadTrend(fromDay, toDay, trend, filter)) << from.LastError();
        return trend;
    }

    // Declared before the database, so it is destroyed after it: the database object is gone by
    // the time the folder and the file in it are removed.
    SScratchFolder folder;
    std::string path;
    CApiDatabase database;
    int64_t applicationId = 0;
    // Account ids by name, filled in SetUp. Looking up a name that was not added there would
    // quietly give the id 0.
    std::map<std::string, int64_t> accounts;
};

TEST_F(ApiServerTrends, EachWeekCountsItsReportsAndItsMachinesOnce) {
    SendAll();
    ExpectTheKnownWeeks(Trend(database));
}

// A range shows the weeks that overlap it, whole.
TEST_F(ApiServerTrends, ARangeOfDaysShowsTheWeeksThatOverlapIt) {
    SendAll();
    // The edges are a week's first and last day: the Sunday 2027-01-10 still finds the week begun
    // on the 4th, and the Monday after it finds nothing. A range from Sunday to Monday touches two
    // weeks and shows both.
    const struct {
        const char* from;
        const char* to;
        std::vector<std::string> mondays;
    } cases[] = {
        {"2027-01-01", "2027-01-03", {"2026-12-28"}},
        {"2027-01-04", "9999-12-31", {"2027-01-04"}},
        {"1970-01-01", "2026-12-28", {"2026-12-28"}},
        {"2027-01-03", "2027-01-04", {"2026-12-28", "2027-01-04"}},
        {"2027-01-10", "2027-01-10", {"2027-01-04"}},
        {"2027-01-11", "2027-03-01", {}},
        {"2026-12-27", "2026-12-27", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        std::vector<std::string> mondays;
        // The loop keeps the returned STrend alive because `weeks` is a direct member of that
        // temporary. A call that returned a reference into it would leave the loop reading a
        // destroyed object.
        for (const SWeekTrend& week : Trend(database, Day(c.from), Day(c.to)).weeks) {
            mondays.push_back(CalendarDay(week.monday));
        }
        // Compared as vectors, so the order counts too: weeks must come oldest first.
        EXPECT_EQ(mondays, c.mondays);
    }
}

// A database of layout 5 gets its weeks, and its machines by the week of
// their latest report, from the stored reports and machines when opened;
// one of layout 1 as its reports are judged.
TEST_F(ApiServerTrends, AnUpgradeCountsTheStoredReportsWeeks) {
    SendAll();
    // Both rounds work on the same file. The second rewinds what the first has just upgraded, and
    // the stored reports have to survive both trips.
    for (int layout : {5, 1}) {
        SCOPED_TRACE(layout);
        std::string error;
        ASSERT_TRUE(RewindToLayout(path, layout, error)) << error;
        // A new object for each round, so that the upgrade happens on opening and nothing is
        // carried over from the connection that stored the reports.
        CApiDatabase upgraded;
        ASSERT_TRUE(OpenAndJudgeAll(upgraded, path, 4, error)) << error;
        // The counts must equal those kept on arrival. For dave's laptop this means that the
        // upgrade, too, takes the report stored last and not the one with the latest time.
        ExpectTheKnownWeeks(Trend(upgraded));
        // The machines by the week of their latest report too.
        SMachineSummary dated;
        ASSERT_TRUE(
            upgraded.ReadMachineSummary(10, dated, ReadStudioFilters("from=2027-01-04").signatures))
            << upgraded.LastError();
        // Alice's desk and carol's machine. Bob's latest report is from the week before; so is
        // that of dave's laptop.
        EXPECT_EQ(dated.machines, 2);
    }
}

TEST_F(ApiServerTrends, TheChartAndTableShowTheWeeks) {
    SendAll();
    // The text is searched for fragments instead of being compared whole, so that layout around
    // these fragments can change without breaking the test.
    std::string html = RenderTrends(Trend(database));
    EXPECT_NE(html.find("<svg id=\"trend-chart\""), std::string::npos) << html;
    EXPECT_NE(html.find("<title>2026-W53: 6 reports, 3 machines</title>"), std::string::npos);
    // Shares are of the week's machines, not of its reports: 2 of 3 gives 66.7%, although six
    // reports came in.
    EXPECT_NE(html.find("<title>2026-W53: 120%, 2 of 3 machines (66.7%)</title>"),
              std::string::npos);
    EXPECT_NE(html.find("<title>2027-W01: Yes, 1 of 2 machines (50.0%)</title>"),
              std::string::npos);
    // Columns by machines over the range: No 2, 120% 2 (by name), Yes 1.
    EXPECT_NE(html.find("<tr><th>Week</th><th>Starts (UTC)</th><th>Reports</th><th>Machines</th>"
                        "<th>120%</th><th>No</th><th>Yes</th></tr>"),
              std::string::npos);
    // A verdict that no machine had in this week still gets a cell, "0 (0.0%)", because the
    // columns are shared by all rows of the table.
    EXPECT_NE(html.find("<tr><td>2026-W53</td><td>2026-12-28</td><td class=\"n\">6</td>"
                        "<td class=\"n\">3</td><td class=\"n\">2 (66.7%)</td>"
                        "<td class=\"n\">1 (33.3%)</td><td class=\"n\">0 (0.0%)</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>2027-W01</td><td>2027-01-04</td><td class=\"n\">3</td>"
                        "<td class=\"n\">2</td>"),
              std::string::npos);
    // The chart has to work as plain markup, without any script.
    EXPECT_EQ(html.find("<script"), std::string::npos);
}

// Weeks without reports between two with them are drawn empty; at most
// kMaxChartWeeks of the newest are drawn.
TEST(ApiServerTrendChart, DrawsEveryWeekOfTheRangeUpToItsLimit) {
    // The Monday that begins 2027-W01; adding multiples of 7 to it keeps every later value on a
    // Monday.
    const int64_t monday = Day("2027-01-04");
    STrend trend;
    trend.weeks.resize(2);
    trend.weeks[0].monday = monday;
    trend.weeks[0].reports = trend.weeks[0].machines = 1;
    trend.weeks[0].verdicts["Yes"] = 1;
    trend.weeks[1] = trend.weeks[0];
    // Two weeks on, which leaves 2027-W02 between them without an entry in `weeks`. The renderer
    // has to fill that gap itself, with a row of zeros.
    trend.weeks[1].monday = monday + 14;
    std::string html = RenderTrends(trend);
    EXPECT_NE(html.find("<tr><td>2027-W02</td><td>2027-01-11</td><td class=\"n\">0</td>"),
              std::string::npos)
        << html;
    // Three weeks fit, so the note about leaving out older ones must be absent.
    EXPECT_EQ(html.find("The newest"), std::string::npos);

    // Counting both ends, the span is now kMaxChartWeeks + 1 weeks, one more than is drawn. The
    // cast to a signed type keeps the day arithmetic in int64_t.
    trend.weeks[1].monday = monday + 7 * static_cast<int64_t>(kMaxChartWeeks);
    html = RenderTrends(trend);
    EXPECT_NE(html.find("The newest " + std::to_string(kMaxChartWeeks) + " weeks"),
              std::string::npos);
    // Just the oldest week is dropped. Checking that W02 is still there catches a limit that cuts
    // one week too many.
    EXPECT_EQ(html.find("<td>2027-W01</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>2027-W02</td>"), std::string::npos);
}

// Platform and vendor narrow the machines of the shares, the what-if and
// the weeks; a machine counts where its latest report (of the week) put it.
TEST_F(ApiServerTrends, FiltersNarrowEveryView) {
    SendAll();
    using CVerdicts = std::map<std::string, int64_t>;
    // The overall verdicts and the weekly ones differ on purpose: alice's desk is "Yes" overall,
    // after its 2.1 report in W01, but "120%" in W53, where 4.5 was its latest. In `weekVerdicts`,
    // {{}} means one week without verdicts and {} means no week at all.
    const struct {
        const char* query;
        int64_t machines;
        CVerdicts verdicts;
        // In these rows `today` equals the machines whose verdict is not "No". Of the four
        // machines, just dave's laptop, now at 4.5, also reaches 3.3; hence 2 and 1 in the first
        // row.
        int64_t today;  // what-if: those meeting today's rules, and 3.3
        int64_t meeting;
        // The reports column filters single reports, the machines column their latest state. For
        // WGL in W53 that is three reports, bob's two and dave's last, from two machines.
        std::vector<std::vector<int64_t>> weeks;  // Monday's day, reports, machines
        std::vector<CVerdicts> weekVerdicts;
    } cases[] = {
        {"",
         4,
         {{"No", 2}, {"120%", 1}, {"Yes", 1}},
         2,
         1,
         {{Day("2026-12-28"), 6, 3}, {Day("2027-01-04"), 3, 2}},
         {{{"120%", 2}, {"No", 1}}, {{"No", 1}, {"Yes", 1}}}},
        // Bob's, carol's and, as its latest report found it, dave's laptop.
        {"platform=WGL",
         3,
         {{"No", 2}, {"120%", 1}},
         1,
         1,
         {{Day("2026-12-28"), 3, 2}, {Day("2027-01-04"), 1, 1}},
         {{{"120%", 1}, {"No", 1}}, {{"No", 1}}}},
        // The laptop's report under Linux stays in its week, its machine left.
        {"platform=GLX&vendor=NVIDIA", 0, {}, 0, 0, {{Day("2026-12-28"), 1, 0}}, {{}}},
        {"vendor=Mesa",
         1,
         {{"Yes", 1}},
         1,
         0,
         {{Day("2026-12-28"), 2, 1}, {Day("2027-01-04"), 1, 1}},
         {{{"120%", 1}}, {{"Yes", 1}}}},
        {"vendor=mesa", 0, {}, 0, 0, {}, {}},  // compared whole
        // The machines whose latest report came in the range: alice's desk
        // and carol's; the laptop's last report has an earlier time.
        {"from=2027-01-04",
         2,
         {{"No", 1}, {"Yes", 1}},
         1,
         0,
         {{Day("2027-01-04"), 3, 2}},
         {{{"No", 1}, {"Yes", 1}}}},
        {"from=2026-12-28&to=2027-01-03&platform=WGL",
         2,
         {{"No", 1}, {"120%", 1}},
         1,
         1,
         {{Day("2026-12-28"), 3, 2}},
         {{{"120%", 1}, {"No", 1}}}},
        {"to=2026-12-27", 0, {}, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The query's days end up in two places: inside `signatures`, which dates the machines of
        // the summary and the what-if, and in fromDay and toDay, which choose the weeks for Trend.
        SStudioFilters filters = ReadStudioFilters(c.query);
        ASSERT_TRUE(filters.error.empty()) << filters.error;
        SMachineSummary machines;
        ASSERT_TRUE(database.ReadMachineSummary(10, machines, filters.signatures))
            << database.LastError();
        EXPECT_EQ(machines.machines, c.machines);
        CVerdicts verdicts;
        for (const SMachineCount& verdict : machines.verdicts) {
            // Copied into a map so that the comparison ignores the order in which the summary
            // lists its verdicts.
            verdicts[verdict.name] = verdict.machines;
        }
        EXPECT_EQ(verdicts, c.verdicts);
        SWhatIfAnswer whatIf;
        ASSERT_TRUE(database.AnswerWhatIf(ReadWhatIfForm("gl=3.3", FeatureRowNames().size()).rules,
                                          10, whatIf, filters.signatures))
            << database.LastError();
        // The what-if must start from the same set of machines as the summary; a filter applied in
        // one and forgotten in the other shows up here.
        EXPECT_EQ(whatIf.machines, c.machines);
        EXPECT_EQ(whatIf.today, c.today);
        EXPECT_EQ(whatIf.meeting, c.meeting);
        // The days are passed beside the signatures, since ReadTrend takes its range as separate
        // arguments.
        STrend trend = Trend(database, filters.fromDay, filters.toDay, filters.signatures);
        std::vector<std::vector<int64_t>> weeks;
        std::vector<CVerdicts> weekVerdicts;
        for (const SWeekTrend& week : trend.weeks) {
            weeks.push_back({week.monday, week.reports, week.machines});
            weekVerdicts.push_back(week.verdicts);
        }
        EXPECT_EQ(weeks, c.weeks);
        EXPECT_EQ(weekVerdicts, c.weekVerdicts);
    }
}

TEST(ApiServerStudioFilters, ReadBoundedFieldsAndRefuseTheRest) {
    // One character over the limit. The table also has a row of exactly kMaxVendorFilter
    // characters, which must be taken.
    const std::string longVendor(kMaxVendorFilter + 1, 'v');
    const struct {
        std::string query;
        const char* from;  // nullptr: refused
        const char* to;
        // With these default values a row can stop after its dates and expect no platform and no
        // vendor.
        const char* platform = "";
        std::string vendor = "";
    } cases[] = {
        {"platform=GLX&vendor=NVIDIA+Corporation", "1970-01-01", "9999-12-31", "GLX",
         "NVIDIA Corporation"},
        {"platform=WGL&vendor=%3Cb%3E", "1970-01-01", "9999-12-31", "WGL", "<b>"},
        {"platform=&vendor=", "1970-01-01", "9999-12-31"},
        {"vendor=" + std::string(kMaxVendorFilter, 'v'), "1970-01-01", "9999-12-31", "",
         std::string(kMaxVendorFilter, 'v')},
        {"platform=glx", nullptr, nullptr},
        {"platform=D3D", nullptr, nullptr},
        {"vendor=" + longVendor, nullptr, nullptr},
        {"vendor=A%0AB", nullptr, nullptr},
        {"vendor=A%7F", nullptr, nullptr},
        {"platform=GLX&platform=WGL", nullptr, nullptr},
        {"", "1970-01-01", "9999-12-31"},
        {"from=2027-01-04", "2027-01-04", "9999-12-31"},
        {"from=2027-01-04&to=2027-01-04&gl=3.3", "2027-01-04", "2027-01-04"},
        {"to=2028-02-29", "1970-01-01", "2028-02-29"},
        {"from=&to=", "1970-01-01", "9999-12-31"},
        {"from=2027-02-29", nullptr, nullptr},
        {"from=2027-01-05&to=2027-01-04", nullptr, nullptr},
        {"to=1969-12-31", nullptr, nullptr},
        {"from=2027-01-04%00", nullptr, nullptr},
        {"from=2027-01-04&from=2027-01-05", nullptr, nullptr},
        {"from=%zz", nullptr, nullptr},
        {"to=" + std::string(kMaxWhatIfQuery, '1'), nullptr, nullptr},
    };
    // Refused are values outside their choices or bounds, control characters, a field given twice,
    // a broken escape, a range that ends before it starts and a query past kMaxWhatIfQuery. Taken
    // are empty fields, which mean no limit, and `gl`, which belongs to the what-if form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.substr(0, 80));
        SStudioFilters filters = ReadStudioFilters(c.query);
        // A row whose `from` is null expects an error, and any other row expects none.
        EXPECT_EQ(filters.error.empty(), c.from != nullptr) << filters.error;
        // A refused range shows nothing, so it is the whole history.
        EXPECT_EQ(CalendarDay(filters.fromDay), c.from ? c.from : "1970-01-01");
        EXPECT_EQ(CalendarDay(filters.toDay), c.to ? c.to : "9999-12-31");
        // A refused query must leave no part of itself in force: "platform=GLX&platform=WGL" ends
        // with an empty platform, not with the first of the two.
        EXPECT_EQ(filters.signatures.platform, c.platform);
        EXPECT_EQ(filters.signatures.vendor, c.vendor);
    }
}

// What the filters were given comes back escaped, in their form, in what
// the page says it shows, and in the fields the what-if carries.
TEST(ApiServerStudioFilters, ShowWhatTheyWereGivenEscaped) {
    // The escapes decode to a quote, a closing bracket and a script tag. Written out raw, the
    // quote would end the input's value attribute and the rest would become markup.
    SStudioFilters refused = ReadStudioFilters("from=%22%3E%3Cscript%3E&to=2027-01-04");
    ASSERT_FALSE(refused.error.empty());
    std::string html = RenderFilters(refused);
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_NE(html.find("value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos) << html;
    EXPECT_NE(html.find("id=\"filters-error\""), std::string::npos);
    // Refused filters are shown again for correction but not carried into the what-if form, so
    // this gives no fields at all.
    EXPECT_EQ(FilterFields(refused), "");

    // The same text as a vendor is accepted, as it is printable and short enough. Escaping
    // therefore has to happen wherever it is written, not just in the error case.
    SStudioFilters taken =
        ReadStudioFilters("platform=WGL&vendor=%22%3E%3Cscript%3E&from=2027-01-04");
    ASSERT_TRUE(taken.error.empty()) << taken.error;
    // Both outputs are joined, so the search for a raw tag covers the form, the sentence about the
    // filters and the hidden fields at once.
    html = RenderFilters(taken) + FilterFields(taken);
    EXPECT_EQ(html.find("<script"), std::string::npos) << html;
    EXPECT_NE(html.find("<option selected>WGL</option>"), std::string::npos) << html;
    EXPECT_NE(html.find("Only the machines on WGL with the GL vendor \"&quot;&gt;&lt;script&gt;\""),
              std::string::npos)
        << html;
    // Hidden fields repeat the accepted filters inside the what-if form, so that submitting it
    // keeps the same choice of machines.
    EXPECT_NE(
        html.find("<input type=\"hidden\" name=\"vendor\" value=\"&quot;&gt;&lt;script&gt;\">"),
        std::string::npos);
    EXPECT_NE(html.find("<input type=\"hidden\" name=\"from\" value=\"2027-01-04\">"),
              std::string::npos);
}

}  // namespace
