// Random edits of archives checked against a plain map of names to bytes. Two archives take every edit: one
// with a small memory cache, so its working store spills to a temporary file and now and then restarts from
// its own saved file (streams back in the source), and one in AutoSave mode, whose working file must read as
// a valid archive after every step.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "StorageTestSupport.h"
#include "engine/resources/kxStorage.h"

using namespace storage_test;

namespace {

using TModel = std::map<std::string, Bytes>;

void ExpectMatches(TkxStorage& storage, const TModel& model, int step, const char* which)
{
    SCOPED_TRACE(std::string(which) + " after step " + std::to_string(step));
    ASSERT_EQ(storage.StreamCount(), static_cast<int>(model.size()));
    TModel stored;
    for (int i = 0; i < storage.StreamCount(); ++i) {
        const std::string name = storage.GetStreamName(i);
        stored[name] = Get(storage, name);
    }
    ASSERT_TRUE(stored == model);
}

class TRandomEdits {
public:
    explicit TRandomEdits(unsigned seed) : FRandom(seed) {}

    int Below(int n) { return static_cast<int>(FRandom() % static_cast<unsigned>(n)); }

    Bytes Data()
    {
        // Mostly whole hundreds, so that blocks often fit their gaps exactly.
        const int kind = Below(10);
        size_t size = static_cast<size_t>(Below(31) * 100);
        if (kind == 0) size = static_cast<size_t>(Below(3000));
        if (kind == 9) size = static_cast<size_t>(20000 + Below(4) * 10000);
        return RandomBytes(size, FRandom());
    }

    std::string NewName(const TModel& model)
    {
        for (;;) {
            // Some long names, so that the index outgrows the room before the first block.
            std::string name = "S" + std::to_string(Below(1000));
            if (Below(4) == 0) name += std::string(static_cast<size_t>(40 + Below(80)), 'x');
            if (!model.count(name)) return name;
        }
    }

    const std::string& Existing(const TModel& model)
    {
        auto it = model.begin();
        std::advance(it, Below(static_cast<int>(model.size())));
        return it->first;
    }

private:
    std::mt19937 FRandom;
};

}  // namespace

TEST(kxStorageRandom, EditsMatchAMapModel)
{
    TempDir dir;
    const std::optional<std::string> oldTmp =
        ::getenv("TMPDIR") ? std::optional(::getenv("TMPDIR")) : std::nullopt;
    fs::create_directory(dir / "tmp");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);

    TModel model;
    TRandomEdits edits(20240611);
    const std::string autoFile = dir / "auto.mkw";
    const std::string spillFile = dir / "spill.mkw";
    {
        TkxStorage spill;
        spill.SetMemoryCache(65536);
        TkxStorage autoSave;
        autoSave.SetAutoSave(true);
        autoSave.SetFileName(autoFile);
        bool spilled = false;

        for (int step = 0; step < 400; ++step) {
            const int action = edits.Below(100);
            if (model.empty() || action < 35) {
                const std::string name = edits.NewName(model);
                model[name] = edits.Data();
                Put(spill, name, model[name]);
                Put(autoSave, name, model[name]);
            } else if (action < 65) {
                const std::string name = edits.Existing(model);
                Bytes data = edits.Data();
                const int how = edits.Below(4);
                if (how == 0) data.resize(std::min(data.size(), model[name].size()));  // in place
                if (how == 1)
                    data.resize(model[name].size() + static_cast<size_t>(edits.Below(60)));  // just too big
                model[name] = data;
                Put(spill, name, data);
                Put(autoSave, name, data);
            } else if (action < 80) {
                const std::string name = edits.Below(5) == 0 ? "missing" : edits.Existing(model);
                model.erase(name);
                spill.DeleteStream(name);
                autoSave.DeleteStream(name);
            } else if (action < 93) {
                const std::string oldName = edits.Existing(model);
                const std::string newName = edits.NewName(model);
                model[newName] = model[oldName];
                model.erase(oldName);
                spill.RenameStream(oldName, newName);
                autoSave.RenameStream(oldName, newName);
            } else if (action < 97) {
                // Save and carry on from the saved file, sometimes saving onto the file the archive came
                // from.
                if (spill.FileName().empty() || edits.Below(2) == 0) {
                    spill.SaveToFile(spillFile);
                    spill.LoadFromFile(spillFile);
                } else {
                    spill.SaveToFile(spill.FileName());
                    EXPECT_EQ(spill.FileName(), "");
                }
            } else {
                autoSave.OpenWorkingFile(autoFile);
            }

            spilled = spilled || !fs::is_empty(dir / "tmp");
            ExpectMatches(spill, model, step, "spilling archive");
            ExpectMatches(autoSave, model, step, "AutoSave archive");
            ExpectWorkingLayout(autoFile);
            TkxStorage reopened;
            reopened.LoadFromFile(autoFile);
            ExpectMatches(reopened, model, step, "reopened AutoSave file");
            if (HasFatalFailure()) break;
        }
        EXPECT_TRUE(spilled) << "the working store never went to a temporary file";

        // The same history gives the same saved bytes, whichever way the streams were kept.
        spill.SaveToFile(dir / "final-spill.mkw");
        autoSave.SaveToFile(dir / "final-auto.mkw");
        EXPECT_EQ(ReadFileBytes(dir / "final-spill.mkw"), ReadFileBytes(dir / "final-auto.mkw"));
        TkxStorage reloaded;
        reloaded.LoadFromFile(dir / "final-spill.mkw");
        ExpectMatches(reloaded, model, -1, "final save");
    }
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "a temporary working file was left behind";
    if (oldTmp)
        ::setenv("TMPDIR", oldTmp->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
