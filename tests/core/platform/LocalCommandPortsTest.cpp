// The command interface's ports: the program's own unless the environment names others.
#include "core/platform/LocalCommandPorts.h"

#include <gtest/gtest.h>

#include <QByteArray>

TEST(LocalCommandPorts, TheProgramsPortsUnlessTheEnvironmentNamesOthers)
{
    const QByteArray savedPort = qgetenv("KX_COMMAND_PORT");
    const QByteArray savedReply = qgetenv("KX_COMMAND_REPLY_PORT");
    // Both variables are cleared first, so that the two defaults are seen whatever the caller's
    // environment holds.
    qunsetenv("KX_COMMAND_PORT");
    qunsetenv("KX_COMMAND_REPLY_PORT");
    EXPECT_EQ(LocalCommand::Port(), 19840);
    EXPECT_EQ(LocalCommand::ReplyPort(), 19841);
    const struct
    {
        const char *value;
        // A decimal number from 0 to 65535 is taken, with blanks around it allowed. Anything else
        // falls back to 19840: 65536 is one past the quint16 range and must not wrap to 0, and
        // "12ab" is not read as 12.
        quint16 port;
    } cases[] = {
        {"0", 0},         // a free port
        {"23456", 23456}, {" 2000 ", 2000}, {"65535", 65535},
        {"65536", 19840}, {"-1", 19840},    {"abc", 19840}, {"", 19840}, {"12ab", 19840},
    };
    for (const auto &c : cases) {
        qputenv("KX_COMMAND_PORT", c.value);
        EXPECT_EQ(LocalCommand::Port(), c.port) << c.value;
        EXPECT_EQ(LocalCommand::ReplyPort(), 19841) << "the answers' port is apart";
    }
    qputenv("KX_COMMAND_REPLY_PORT", "40001");
    EXPECT_EQ(LocalCommand::ReplyPort(), 40001);
    qputenv("KX_COMMAND_PORT", savedPort);
    // qgetenv gives a null array for a variable that was not set, which is then removed again
    // instead of being left empty.
    if (savedReply.isNull())
        qunsetenv("KX_COMMAND_REPLY_PORT");
    else
        qputenv("KX_COMMAND_REPLY_PORT", savedReply);
}
