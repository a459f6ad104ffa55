// The question the window asks before an entry leaves the playlist, asked
// through the playlist's confirmRemove as the window wires it.

#include "../playlist/TestFiles.h"

#include "PlaylistModel.h"
#include "RemoveQuestion.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

// Each test starts with three files listed and a confirmRemove built by askBeforeRemoving around a
// stub. The stub records every question as "title#text" and gives back answer as it stands when
// the question is asked.
class PlaylistRemove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *p : {"/m/a.wav", "/m/b.wav", "/m/c.wav"})
            ASSERT_TRUE(model.addFile(p));
        // The lambda captures this, so it reads answer at each call, and a test can change answer
        // between two removals.
        model.confirmRemove = askBeforeRemoving([this](const QString &text, const QString &title) {
            questions.append(title + "#" + text);
            return answer;
        });
    }
    PlaylistModel model;
    std::unique_ptr<QAbstractItemModelTester> tester = checkModel(model);
    QStringList questions;
    bool answer = false;
};

TEST_F(PlaylistRemove, AsksFirstWhenConfirmationIsOn)
{
    model.bConfirmDelete = true;
    answer = false;
    // RemoveSong counts from 1: index 2 names b.wav, the second of three, as the question text
    // shows. The answer false leaves all three paths listed.
    EXPECT_FALSE(model.RemoveSong(2));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              "Are you sure?#Are you sure you want to remove this song from your playlist?\r\n"
              "The song will still be on your computer at:\r\n/m/b.wav");
    EXPECT_EQ(model.paths(), (QStringList{"/m/a.wav", "/m/b.wav", "/m/c.wav"}));

    answer = true;
    EXPECT_TRUE(model.RemoveSong(2));
    // The rows are numbered again after the removal, so c.wav, formerly third, now shows as row 2.
    EXPECT_EQ(allRows(model), (QStringList{"1|/m/a|Unknown|/m/a.wav", "2|/m/c|Unknown|/m/c.wav"}));
}

TEST_F(PlaylistRemove, NoDialogToAskWithKeepsTheEntry)
{
    // With nothing to ask through, the question cannot be put, and the entry stays: no row goes.
    model.confirmRemove = askBeforeRemoving(nullptr);
    model.bConfirmDelete = true;
    EXPECT_FALSE(model.RemoveSong(1));
    EXPECT_EQ(model.rowCount(), 3);
}

} // namespace
