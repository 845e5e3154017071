#pragma once
// The window benchmarks' application: offscreen unless a platform is already set, the program's own font, the C
// number format, the updater's diagnostics dropped (they would drown the report), and message boxes counted
// instead of shown (a box would wait for a click).

#include "ui/common/MessageBox.h"
#include "ui/common/QtSupport.h"
#include "update/DebugChannel.h"

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <string>

namespace morvanel::bench {

class TBenchApplication
{
public:
    TBenchApplication(int& argc, char** argv) : FApp((::setenv("QT_QPA_PLATFORM", "offscreen", 0), argc), argv)
    {
        std::setlocale(LC_NUMERIC, "C");
        QApplication::setFont(ApplicationFont());
        SetDebugSink([](const std::string&) {});
        SetMessagePresenter([this](const QString&) { ++FMessages; });
    }
    ~TBenchApplication() { SetMessagePresenter({}); }
    TBenchApplication(const TBenchApplication&) = delete;
    TBenchApplication& operator=(const TBenchApplication&) = delete;

    // How many message boxes would have been shown.
    int Messages() const { return FMessages; }

private:
    QApplication FApp;
    int FMessages = 0;
};

} // namespace morvanel::bench
