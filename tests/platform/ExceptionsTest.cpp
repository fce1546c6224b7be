/*
 * Checks the message text of each exception type and where each type sits in the class tree.
 */
#include <gtest/gtest.h>

#include "platform/Exceptions.h"

TEST(Exceptions, MessagesAndTree) {
    EXPECT_EQ(EFOpenError("/w/a.html").Message(), "Cannot open file /w/a.html");
    EXPECT_EQ(EFCreateError("/w/a.html").Message(), "Cannot create file /w/a.html");
    EXPECT_EQ(EWriteError().Message(), "Stream write error");
    EXPECT_EQ(EStringListError(-1).Message(), "List index out of bounds (-1)");
    EXPECT_EQ(EIniFileException("zeroraz.ini").Message(), "Unable to write to zeroraz.ini");

    // A file-open error is caught as a stream error.
    EXPECT_NE(dynamic_cast<const EStreamError*>(&static_cast<const Exception&>(EFOpenError("x"))),
              nullptr);
    const EWriteError write;
    const Exception& base = write;
    // A write error is both a filer error and a stream error.
    EXPECT_NE(dynamic_cast<const EFilerError*>(&base), nullptr);
    EXPECT_NE(dynamic_cast<const EStreamError*>(&base), nullptr);
    const EStringListError index(3);
    // A list index error is not a stream error.
    EXPECT_EQ(dynamic_cast<const EStreamError*>(static_cast<const Exception*>(&index)), nullptr);
}
