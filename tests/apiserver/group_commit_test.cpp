// Reports from several threads share transactions: those queued while one
// commits go in the next one together, a shared transaction that fails is
// tried again caller by caller so that only the bad report's caller fails,
// and many threads storing at once through the database lose and double
// no report and count every machine once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "apiserver/store/api_database.h"
#include "apiserver/store/group_commit.h"
#include "tests/support/slow_build.h"
#include "tests/support/temp_folder.h"
#include "webapi/stats_reader.h"

namespace {

std::vector<CNewReport> OneReport(const std::string& document) {
    std::vector<CNewReport> reports(1);
    reports[0].document = document;
    return reports;
}

TEST(GroupCommit, CallersQueuedDuringACommitShareTheNextAndABadOneFailsAlone) {
    CGroupCommit commits(64);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<std::vector<std::string>> calls;
    int64_t nextId = 1;
    auto commit = [&](std::vector<CNewReport>& batch) {
        std::unique_lock<std::mutex> lock(mutex);
        std::vector<std::string> documents;
        for (const CNewReport& report : batch) {
            documents.push_back(report.document);
        }
        calls.push_back(documents);
        // The first transaction holds on until the others are queued.
        released.wait(lock, [&] { return release || calls.size() > 1; });
        for (const std::string& document : documents) {
            if (document == "bad") {
                return false;
            }
        }
        for (CNewReport& report : batch) {
            report.id = nextId++;
        }
        return true;
    };
    std::vector<std::vector<CNewReport>> reports = {OneReport("first"), OneReport("b"),
                                                    OneReport("bad"), OneReport("d")};
    bool stored[4] = {};
    std::thread first([&] { stored[0] = commits.Store(reports[0], commit); });
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(30 * kSlowBuildFactor);
    auto waitFor = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size() == 1;
    }));
    std::vector<std::thread> others;
    for (size_t n = 1; n < reports.size(); ++n) {
        others.emplace_back([&, n] { stored[n] = commits.Store(reports[n], commit); });
        // In order, so that the shared transaction's order is known.
        ASSERT_TRUE(waitFor([&] { return commits.Queued() == n; }));
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    first.join();
    for (std::thread& other : others) {
        other.join();
    }
    const std::vector<std::vector<std::string>> expected = {
        {"first"}, {"b", "bad", "d"}, {"b"}, {"bad"}, {"d"}};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(stored[0]);
    EXPECT_TRUE(stored[1]);
    EXPECT_FALSE(stored[2]);
    EXPECT_TRUE(stored[3]);
    // The documents came back to their callers, with the ids of the
    // transaction that stored them.
    EXPECT_EQ(reports[1][0].document, "b");
    EXPECT_EQ(reports[3][0].document, "d");
    EXPECT_EQ(reports[0][0].id, 1);
    EXPECT_EQ(reports[1][0].id, 2);
    EXPECT_EQ(reports[3][0].id, 3);
}

TEST(GroupCommit, ManyThreadsStoreEveryReportOnceAndCountEachMachineOnce) {
    const std::string folder = MakeTempFolder("gloamtest-group-commit");
    ASSERT_FALSE(folder.empty());
    {
        CApiDatabase database;
        ASSERT_TRUE(database.Create(folder + "/api.sqlite")) << database.LastError();
        ASSERT_TRUE(database.AddApplication("demo", "key", "secret"));
        int64_t applicationId = 0;
        std::string secret;
        ASSERT_TRUE(database.FindApplication("key", applicationId, secret));
        CPasswordHash hash;
        hash.salt = "salt";
        hash.hash = "hash";
        hash.iterations = kMinPasswordIterations;
        ASSERT_TRUE(database.AddAccount("player", hash));
        int64_t accountId = 0;
        ASSERT_TRUE(database.FindAccount("player", accountId, hash));

        constexpr int kThreads = 16;
        constexpr int kReportsEach = 40;
        std::atomic<int> failed{0};
        std::mutex idsMutex;
        std::set<int64_t> ids;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int r = 0; r < kReportsEach; ++r) {
                    // Each thread tests one machine, on a new driver each time.
                    std::vector<CNewReport> report(1);
                    report[0].accountId = accountId;
                    report[0].applicationId = applicationId;
                    report[0].receivedAt = 1700000000 + r;
                    report[0].document =
                        "{\"glVersion\":\"4.5 Mesa\",\"glRenderer\":\"renderer " +
                        std::to_string(t) + "/" + std::to_string(r) +
                        "\",\"glVendor\":\"Mesa\",\"glPlatform\":\"GLX\",\"glExtensions\":\"\","
                        "\"glPlatformExtensions\":\"\",\"hostName\":\"host " +
                        std::to_string(t) + "\"}";
                    std::map<std::string, std::string> members;
                    ReadStatsDocument(report[0].document, members);
                    report[0].results = JudgeReport(members);
                    if (!database.StoreReports(report)) {
                        ++failed;
                        continue;
                    }
                    std::lock_guard<std::mutex> lock(idsMutex);
                    ids.insert(report[0].id);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kReportsEach));
        std::vector<CStoredReport> stored;
        ASSERT_TRUE(database.ListReports(stored));
        EXPECT_EQ(stored.size(), static_cast<size_t>(kThreads * kReportsEach));
        SMachineSummary machines;
        ASSERT_TRUE(database.ReadMachineSummary(10, machines)) << database.LastError();
        EXPECT_EQ(machines.machines, kThreads);
        EXPECT_EQ(machines.signatures, kThreads);
        // Each machine at its latest report, whatever order the threads'
        // transactions took.
        for (const SMachineCount& renderer : machines.renderers) {
            EXPECT_EQ(renderer.name.substr(renderer.name.find('/')),
                      "/" + std::to_string(kReportsEach - 1));
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
