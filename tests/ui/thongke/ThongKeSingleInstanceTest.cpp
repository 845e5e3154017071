// A second start on the same RODA.db brings the running copy forward instead of opening another.
#include "tests/TestSupport.h"
#include "ui/common/SingleInstance.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace morvanel::test {
namespace {

TEST(SingleInstanceTest, SecondStartOnTheSameDatabaseActivatesTheFirst)
{
    TTempDir dir;
    std::ofstream(dir / "RODA.db") << "";
    const QString path = QString::fromStdString((dir / "RODA.db").string());
    const QString key = TSingleInstance::KeyForDatabase(path);
    // Another spelling of the same file gives the same key; another file another key.
    EXPECT_EQ(TSingleInstance::KeyForDatabase(QString::fromStdString((dir / "." / "RODA.db").string())), key);
    EXPECT_NE(TSingleInstance::KeyForDatabase(QString::fromStdString((dir / "other.db").string())), key);

    TSingleInstance first(key);
    EXPECT_FALSE(first.ActivateRunning()); // nobody runs yet
    int activations = 0;
    ASSERT_TRUE(first.Listen([&] { ++activations; }));

    TSingleInstance second(key);
    EXPECT_TRUE(second.ActivateRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations == 1; }, 5000));
}

} // namespace
} // namespace morvanel::test
