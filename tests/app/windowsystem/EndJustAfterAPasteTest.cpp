// A paste from a clipboard holder that never answers is told; an end asked right after the
// message is answered, while the program still watches that the keyboard stays where it came
// back to, leaves nothing of that watch behind. Under the sanitizers the leak check at the end
// would report it and end the program with its own code.
#include "WindowSystemFixture.h"

namespace keyboard_comes_back {

TEST_P(KeyboardComesBack, AnEndAskedJustAfterAPasteGotNothingEndsCleanly)
{
    ASSERT_TRUE(StartProgram({"Demo.plt"}));
    ASSERT_TRUE(HasKeyboard(main_));
    ASSERT_NO_FATAL_FAILURE(HandledSoFar());
    std::ofstream(Data("words.txt")) << "0.5\t1\n";
    ASSERT_TRUE(OtherProgramOffersAndHangs("UTF8_STRING", Data("words.txt")));
    ASSERT_TRUE(BoxAfterAnswered({"ctrl+v"}, "Return", "")) << "the paste said nothing; shown:" << ShownTitles();
    // The plate is unchanged: nothing is asked, and no window shows that would end the watch.
    ASSERT_EQ(::kill(Program(), SIGTERM), 0);
    EXPECT_TRUE(Ended(20000)) << endedHow_ << "; shown:" << ShownTitles();
}

}  // namespace keyboard_comes_back
