// How a lookup ended, read from its fields; what changed between two lookups
// and in which order; where the history file lives; how times read.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <functional>

#include "history/FieldDiff.h"
#include "history/HistoryPlace.h"
#include "history/LookupEnd.h"
#include "history/TimeText.h"
#include "history/postgres/ConnectionUri.h"
#include "history/store/HistoryError.h"
#include "text/Gbk.h"

namespace kestrova {
namespace {

struct EndCase {
    const char* what;
    std::function<void(FieldStore&)> setUp;
    bool cancelled;
    std::optional<LookupEnd> expected;
};

void Typed(FieldStore& f) {
    f.WriteText(Ctl::编辑框1, Gbk("青禾手作坊"));
}
void Status(FieldStore& f, const char* text) {
    Typed(f);
    f.StatusBarSetText(0, Gbk(text));
}
void Verdicts(FieldStore& f) {
    Typed(f);
    f.WriteText(Ctl::标签38, Gbk("良民."));
}

class LookupEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(LookupEnds, AreReadFromTheFields) {
    FieldStore fields;
    GetParam().setUp(fields);
    EXPECT_EQ(EndOf(fields, GetParam().cancelled), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LookupEnds,
    ::testing::Values(EndCase{"verdicts", Verdicts, false, LookupEnd::kVerdicts},
                      EndCase{"tmall",
                              [](FieldStore& f) {
                                  Typed(f);
                                  f.WriteText(Ctl::编辑框3, Gbk("天猫ID"));
                              },
                              false, LookupEnd::kTmallStop},
                      EndCase{"no answer", [](FieldStore& f) { Status(f, "获取店铺信息失败!"); },
                              false, LookupEnd::kFetchFailed},
                      EndCase{"unknown", [](FieldStore& f) { Status(f, "该账号不存在!"); }, false,
                              LookupEnd::kUnknownAccount},
                      EndCase{"blocked", [](FieldStore& f) { Status(f, "该账号被查封!"); }, false,
                              LookupEnd::kBlockedAccount},
                      EndCase{"cancelled", Typed, true, LookupEnd::kCancelled},
                      EndCase{"cancelled after the verdicts", Verdicts, true, LookupEnd::kVerdicts},
                      // A window keeps an earlier lookup's stop message in its status bar.
                      EndCase{"stale status, then verdicts",
                              [](FieldStore& f) {
                                  Status(f, "该账号不存在!");
                                  f.WriteText(Ctl::标签38, Gbk("良民."));
                              },
                              false, LookupEnd::kVerdicts},
                      EndCase{"stale status, then cancelled",
                              [](FieldStore& f) { Status(f, "该账号被查封!"); }, true,
                              LookupEnd::kCancelled},
                      EndCase{"empty input asks nothing",
                              [](FieldStore& f) { f.StatusBarSetText(0, Gbk("该账号不存在!")); },
                              false, std::nullopt},
                      EndCase{"a status of some other kind",
                              [](FieldStore& f) { Status(f, "查询中"); }, false, std::nullopt},
                      EndCase{"nearly a stop message",
                              [](FieldStore& f) { Status(f, "该账号不存在"); }, false,
                              std::nullopt},
                      EndCase{"no end at all", Typed, false, std::nullopt}));

TEST(EndNames, GoBothWaysForEveryEnd) {
    for (const LookupEnd end :
         {LookupEnd::kVerdicts, LookupEnd::kTmallStop, LookupEnd::kFetchFailed,
          LookupEnd::kUnknownAccount, LookupEnd::kBlockedAccount, LookupEnd::kCancelled}) {
        EXPECT_FALSE(EndName(end).empty());
        EXPECT_EQ(EndFromName(EndName(end)), end);
    }
    EXPECT_EQ(EndName(LookupEnd::kTmallStop), "tmall");
    EXPECT_FALSE(EndFromName("Verdicts").has_value());
    EXPECT_FALSE(EndFromName("").has_value());
}

// ---------------------------------------------------------------- diff

std::vector<Ctl> ControlsOf(const std::vector<FieldChange>& changes) {
    std::vector<Ctl> controls;
    for (const FieldChange& c : changes) {
        controls.push_back(c.control);
    }
    return controls;
}

TEST(ChangedFields, NoneBetweenEqualLookups) {
    FieldStore a;
    Verdicts(a);
    EXPECT_TRUE(ChangedFields(a, a).empty());
}

TEST(ChangedFields, FiguresComeFirstThenWindowOrder) {
    FieldStore before;
    FieldStore after;
    // Written in an order of their own; the diff puts them in its own.
    after.WriteText(Ctl::编辑框24, Gbk("2007-04-18"));  // a later field
    after.WriteText(Ctl::编辑框1, Gbk("青禾手作坊 "));  // the first in the window
    after.StatusBarSetText(0, Gbk("该账号被查封!"));
    after.WriteText(Ctl::标签48, Gbk("专业店铺"));
    after.WriteText(Ctl::编辑框19, Gbk("99.7%"));
    after.WriteText(Ctl::编辑框年前差, Gbk("3"));
    after.WriteText(Ctl::编辑框好评, Gbk("1240"));
    after.WritePicture(Ctl::图片框6, ByteBuffer{1, 2, 3});
    after.WriteText(Ctl::编辑框6, Gbk("3521"));
    const auto changes = ChangedFields(before, after);
    EXPECT_EQ(ControlsOf(changes), (std::vector<Ctl>{Ctl::编辑框6, Ctl::图片框6, Ctl::编辑框好评,
                                                     Ctl::编辑框年前差, Ctl::编辑框19, Ctl::标签48,
                                                     Ctl::状态条1, Ctl::编辑框1, Ctl::编辑框24}));
    EXPECT_EQ(changes[0].part, FieldChange::Part::kText);
    EXPECT_EQ(changes[0].after, Gbk("3521"));
    EXPECT_EQ(changes[1].part, FieldChange::Part::kPicture);
    EXPECT_EQ(changes[1].afterPicture, (ByteBuffer{1, 2, 3}));
    EXPECT_EQ(changes[6].part, FieldChange::Part::kStatus);
}

TEST(ChangedFields, LeaveOutTheWholePageTexts) {
    FieldStore before;
    FieldStore after;
    for (const Ctl page : {Ctl::编辑框82, Ctl::编辑框2, Ctl::编辑框98}) {
        after.WriteText(page, "<html>");
    }
    EXPECT_TRUE(ChangedFields(before, after).empty());
}

TEST(ChangedFields, ALinkChangesInCaptionAndAddressApart) {
    FieldStore before;
    FieldStore after;
    after.WriteLinkAddress(Ctl::超级链接框1, "http://shop.example/");
    auto changes = ChangedFields(before, after);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].part, FieldChange::Part::kLink);
    EXPECT_EQ(changes[0].before, "");
    EXPECT_EQ(changes[0].after, "http://shop.example/");
    after.WriteText(Ctl::超级链接框1, Gbk("新店"));
    changes = ChangedFields(before, after);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].part, FieldChange::Part::kText);
    EXPECT_EQ(changes[1].part, FieldChange::Part::kLink);
}

// ---------------------------------------------------------------- file

class Environment {
  public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const char* name : {"KESTROVA_HISTORY", "XDG_DATA_HOME", "HOME"}) {
            const char* old = getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values) {
            setenv(name, value, 1);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name, value->c_str(), 1) : unsetenv(name);
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct FileCase {
    const char* what;
    std::initializer_list<std::pair<const char*, const char*>> environment;
    std::optional<std::string> option;
    bool off;
    std::optional<std::string> expected;
};

TEST(HistoryFile, IsChosenByOptionEnvironmentAndDefault) {
    const FileCase cases[] = {
        {"default",
         {{"HOME", "/home/lin"}},
         {},
         false,
         "/home/lin/.local/share/kestrova/history.sqlite3"},
        {"XDG_DATA_HOME",
         {{"HOME", "/home/lin"}, {"XDG_DATA_HOME", "/data"}},
         {},
         false,
         "/data/kestrova/history.sqlite3"},
        {"a relative XDG_DATA_HOME is ignored",
         {{"HOME", "/home/lin"}, {"XDG_DATA_HOME", "data"}},
         {},
         false,
         "/home/lin/.local/share/kestrova/history.sqlite3"},
        {"an empty XDG_DATA_HOME is ignored",
         {{"HOME", "/home/lin"}, {"XDG_DATA_HOME", ""}},
         {},
         false,
         "/home/lin/.local/share/kestrova/history.sqlite3"},
        {"KESTROVA_HISTORY",
         {{"XDG_DATA_HOME", "/data"}, {"KESTROVA_HISTORY", "/h/x.db"}},
         {},
         false,
         "/h/x.db"},
        {"an empty KESTROVA_HISTORY is ignored",
         {{"XDG_DATA_HOME", "/data"}, {"KESTROVA_HISTORY", ""}},
         {},
         false,
         "/data/kestrova/history.sqlite3"},
        {"the option", {{"KESTROVA_HISTORY", "/h/x.db"}}, "here.db", false, "here.db"},
        {"off", {{"KESTROVA_HISTORY", "/h/x.db"}}, "here.db", true, std::nullopt},
    };
    for (const FileCase& c : cases) {
        const Environment environment(c.environment);
        const auto chosen = ChooseHistoryPlace(c.option, c.off);
        EXPECT_EQ(chosen ? std::optional<std::string>(chosen->string()) : std::nullopt, c.expected)
            << c.what;
    }
}

TEST(HistoryFile, AnEmptyOptionIsRefused) {
    EXPECT_THROW(ChooseHistoryPlace(std::string()), HistoryError);
    EXPECT_FALSE(ChooseHistoryPlace(std::string(), true).has_value());
}

// A URI names a server whatever else the name holds; its password never
// shows, wherever libpq lets it stand.
TEST(HistoryPlace, AServerIsNamedByItsUriWithThePasswordMasked) {
    const struct {
        const char* given;
        bool server;
        const char* shown;
    } cases[] = {
        {"postgresql://ann:s3cret@db.example/kestrova", true,
         "postgresql://ann:***@db.example/kestrova"},
        {"postgres://ann:p@ss:w@rd@db.example:5433/k?sslmode=verify-full", true,
         "postgres://ann:***@db.example:5433/k?sslmode=verify-full"},
        {"postgresql://ann@db.example/k?sslmode=require&password=s3cret&application_name=x", true,
         "postgresql://ann@db.example/k?sslmode=require&password=***&application_name=x"},
        {"postgresql:///k?host=/run/postgresql&PASSWORD=s3cret", true,
         "postgresql:///k?host=/run/postgresql&PASSWORD=***"},
        {"postgresql://db.example/k", true, "postgresql://db.example/k"},
        {"POSTGRESQL://ann:s3cret@db/k", true, "postgresql://ann:***@db/k"},
        // Not a server: a file, shown as given.
        {"postgresql:/not-a-uri", false, "postgresql:/not-a-uri"},
        {"./postgresql://x", false, "./postgresql://x"},
        {"history.sqlite3", false, "history.sqlite3"},
    };
    for (const auto& c : cases) {
        const HistoryPlace place = HistoryPlace::Named(c.given);
        EXPECT_EQ(place.IsServer(), c.server) << c.given;
        EXPECT_EQ(place.Shown(), c.shown) << c.given;
        EXPECT_EQ(place.Shown().find("s3cret"), std::string::npos) << c.given;
    }
    EXPECT_EQ(WithoutSecret("failed for s3cret and s3cret", "s3cret"), "failed for *** and ***");
    EXPECT_EQ(WithoutSecret("nothing to hide", ""), "nothing to hide");
    EXPECT_TRUE(ChooseHistoryPlace(std::string("postgres://db/k"))->IsServer());
}

TEST(HistoryFile, WithoutHomeTheUsersEntryServes) {
    const Environment environment({});
    const auto chosen = ChooseHistoryPlace(std::nullopt);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->File().filename(), "history.sqlite3");
    EXPECT_TRUE(chosen->File().is_absolute());
}

// ---------------------------------------------------------------- times

TEST(TimeText, ReadsInUtcToTheMillisecondAndLocallyToTheSecond) {
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    const struct {
        long long ms;
        const char* utc;
    } cases[] = {{0, "1970-01-01T00:00:00.000Z"},
                 {1300600000123, "2011-03-20T05:46:40.123Z"},
                 {-1, "1969-12-31T23:59:59.999Z"},
                 {951782400000, "2000-02-29T00:00:00.000Z"}};
    for (const auto& c : cases) {
        EXPECT_EQ(UtcTimeText(system_clock::time_point(milliseconds(c.ms))), c.utc);
    }
    const char* oldZone = getenv("TZ");
    const std::string saved = oldZone ? oldZone : "";
    setenv("TZ", "CST-8", 1);  // eight hours east of UTC, no summer time
    tzset();
    EXPECT_EQ(LocalTimeText(system_clock::time_point(milliseconds(1300600000123))),
              "2011-03-20 13:46:40");
    oldZone ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace kestrova
