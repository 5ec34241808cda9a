/*
 * Tests WindowFit, which places and sizes the main window. firstGeometry turns the default and
 * minimum content sizes, the screen's available area and the frame into a client geometry,
 * fittedSize shrinks a window once its frame is known, and frameToFit widens the frame Qt reports
 * at a scale so that it covers the real frame in device pixels. The unit tests check worked cases,
 * then sweep screens, panels, scales and frames while repeating Qt's rounding between device
 * pixels and its own units. The last test runs the shipped executable offscreen on fixture screens
 * and reads the first geometry it logs.
 */
#include "app/MainWindow.h"
#include "app/WindowFit.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace orvane {
namespace {

// What an openbox-like window manager draws around the content: borders and a title bar.
constexpr QMargins kFrame(4, 26, 4, 4);

// A screen of `width` × `height` device pixels at `scale`, as Qt reports it: in device-independent
// pixels, rounded.
QRect screenArea(int width, int height, double scale, int top = 0)
{
    // For example, 1366 × 768 at 1.5 becomes 911 × 512 (910.67 rounds up). top moves the top edge
    // down for a panel, which takes the same amount off the height.
    return QRect(0, 0, int(std::lround(width / scale)), int(std::lround(height / scale))).adjusted(0, top, 0, 0);
}

// Worked case: 1920 × 1200 with frame 4, 26, 4, 4 gives an outer size of 1028 × 830. Centring puts
// x at (1920 − 1020) / 2 = 450 and the outer top at (1200 − 830) / 2 = 185, so the client starts
// 26 lower, at 211.
TEST(WindowFit, TheFirstWindowTakesTheDefaultSizeWhereItFitsElseTheLargestInsideTheScreenNeverBelowTheMinimum)
{
    struct Case {
        const char* name;
        QRect available;
        QMargins frame;
        QRect expected;
    };
    // At 1.5, 1366 × 768 gives 911 × 512. The width becomes 911 − 8 = 903 and the height stays at
    // the 600 minimum; x = 4 and y = 26 keep the frame's top left corner on screen. On the second
    // screen the origin 1920 is added to the centred x of 130, giving 2050.
    const Case cases[] = {
        {"1920 × 1200: the default, centred", screenArea(1920, 1200, 1), kFrame, {450, 211, 1020, 800}},
        {"1366 × 768 without a frame yet", screenArea(1366, 768, 1), {}, {173, 0, 1020, 768}},
        {"1366 × 768 with its frame", screenArea(1366, 768, 1), kFrame, {173, 26, 1020, 738}},
        {"1280 × 720", screenArea(1280, 720, 1), kFrame, {130, 26, 1020, 690}},
        {"1920 × 1080 at 150 %", screenArea(1920, 1080, 1.5), kFrame, {130, 26, 1020, 690}},
        {"2560 × 1440 at 200 %", screenArea(2560, 1440, 2), kFrame, {130, 26, 1020, 690}},
        {"a panel at the top", screenArea(1366, 768, 1, 32), kFrame, {173, 58, 1020, 706}},
        {"1366 × 768 at 150 %: narrower, and the minimum height with the title bar on screen",
         screenArea(1366, 768, 1.5), kFrame, {4, 26, 903, 600}},
        {"1366 × 768 at 200 %: the minimum width wins over the screen", screenArea(1366, 768, 2), kFrame,
         {4, 26, 675, 600}},
        {"smaller than the minimum both ways", QRect(0, 0, 600, 500), kFrame, {4, 26, 640, 600}},
        {"a second screen to the right", QRect(1920, 0, 1280, 720), kFrame, {2050, 26, 1020, 690}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect geometry =
            WindowFit::firstGeometry(MainWindow::defaultSize, MainWindow::minimumContentSize, c.available, c.frame);
        EXPECT_EQ(geometry, c.expected);
        const QRect outer = geometry.marginsAdded(c.frame);
        // The title bar is always on screen; the whole frame is wherever the minimum allows.
        EXPECT_TRUE(c.available.contains(outer.topLeft()));
        // The whole outer frame has to fit only when the area holds the minimum content plus the
        // frame: 640 + 8 wide and 600 + 30 high.
        if (c.available.width() >= 640 + 8 && c.available.height() >= 600 + 30) {
            EXPECT_TRUE(c.available.contains(outer));
        }
    }
}

TEST(WindowFit, AWindowWhoseFrameBecomesKnownIsShrunkToTheScreenAndNeverGrown)
{
    struct Case {
        const char* name;
        QSize size;
        QSize expected;
    };
    // The worked sizes use this area. 1400 × 800 shrinks to 1366 − 8 = 1358 wide and 768 − 30 =
    // 738 high, while 800 × 640 already fits with its frame of 808 × 670, so it stays as it is.
    const QRect available = screenArea(1366, 768, 1);
    const Case cases[] = {
        {"fits with its frame: left alone", {1020, 738}, {1020, 738}},
        {"opened without knowing the frame: the frame's height taken off", {1020, 768}, {1020, 738}},
        {"wider than the screen too", {1400, 800}, {1358, 738}},
        {"smaller than the screen: never grown", {800, 640}, {800, 640}},
        {"never below the minimum", {640, 600}, {640, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFit::fittedSize(c.size, MainWindow::minimumContentSize, available, kFrame), c.expected);
    }
}

TEST(WindowFit, TheFrameFittedWithIsNeverNarrowerThanTheWindowManagersOnAnySideAtAnyScale)
{
    EXPECT_EQ(WindowFit::frameToFit({}, 1.5), QMargins()) << "a frame not known yet stays unknown";
    EXPECT_EQ(WindowFit::frameToFit(kFrame, 1), kFrame) << "at a ratio of 1 Qt reports it exactly";
    // Qt reports each side of the frame divided by the ratio and rounded to a whole pixel.
    for (const double scale : {1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        for (int side = 1; side <= 40; ++side) {
            SCOPED_TRACE(testing::Message() << side << " device pixels at " << scale);
            // Where rounding loses: a 3-pixel side at 2.5 is reported as lround(1.2) = 1, which is
            // only 2.5 pixels, so frameToFit must widen it to at least 2 points.
            const int reported = int(std::lround(side / scale));
            const int titleBar = int(std::lround(20 / scale));
            const QMargins fitted = WindowFit::frameToFit({reported, titleBar, reported, reported}, scale);
            EXPECT_GE(fitted.left() * scale, side);
            // The widening may overshoot by at most two scaled points, so the window does not
            // shrink much more than the real frame needs.
            EXPECT_LE(fitted.left() * scale, side + 2 * scale);
        }
    }
}

TEST(WindowFit, TheWholeFrameLandsInsideTheWorkAreaInDevicePixelsAtEveryScale)
{
    // What Qt does between device pixels and its own: the work area and each side of the window
    // manager's frame are divided by the ratio and rounded; the geometry asked for is multiplied back.
    const auto down = [](int pixels, double scale) { return int(std::lround(pixels / scale)); };
    const auto up = [](int points, double scale) { return int(std::lround(points * scale)); };
    struct Frame {
        const char* name;
        QMargins pixels;
    };
    const Frame frames[] = {{"openbox", {1, 20, 1, 5}}, {"wide borders", {4, 26, 4, 4}}, {"a thin one", {1, 23, 1, 1}}};
    for (const QSize screen : {QSize(1366, 768), QSize(1280, 720), QSize(1920, 1080), QSize(2560, 1440)}) {
        for (const int panel : {0, 32}) {
            for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
                for (const Frame& frame : frames) {
                    SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height() << " at " << scale
                                                    << ", panel " << panel << ", " << frame.name);
                    // The work area is in device pixels with the panel taken off the top;
                    // available is the same area as Qt reports it.
                    const QRect work(0, panel, screen.width(), screen.height() - panel);
                    const QRect available(down(work.x(), scale), down(work.y(), scale), down(work.width(), scale),
                                          down(work.height(), scale));
                    const QMargins& m = frame.pixels;
                    const QMargins reported(down(m.left(), scale), down(m.top(), scale), down(m.right(), scale),
                                            down(m.bottom(), scale));
                    // The frame passes through frameToFit, as in the shipped window, before it
                    // reaches firstGeometry.
                    const QRect asked = WindowFit::firstGeometry(MainWindow::defaultSize, MainWindow::minimumContentSize,
                                                                 available, WindowFit::frameToFit(reported, scale));
                    const QRect client(up(asked.x(), scale), up(asked.y(), scale), up(asked.width(), scale),
                                       up(asked.height(), scale));
                    // The outer rectangle adds the real frame in device pixels, not the rounded
                    // one, so any loss from rounding would show up here.
                    const QRect outer = client.marginsAdded(m);
                    // The title bar always; the rest wherever the smallest window fits, with the point spared
                    // on each side for rounding.
                    EXPECT_GE(outer.left(), work.left());
                    EXPECT_GE(outer.top(), work.top());
                    // Right and bottom edges are checked only when the work area holds the minimum
                    // content plus 2 points (one spared on each side for rounding) plus the real
                    // frame.
                    if (work.width() >= up(640 + 2, scale) + m.left() + m.right()) {
                        EXPECT_LE(outer.right(), work.right());
                    }
                    if (work.height() >= up(600 + 2, scale) + m.top() + m.bottom()) {
                        EXPECT_LE(outer.bottom(), work.bottom());
                    }
                }
            }
        }
    }
}

// The shipped executable on a screen of its own, as the platform reports it before the first window:
// the first geometry it logs, or an empty rectangle.
QRect firstWindowOf(const QString& screenFile, const QByteArray& scale)
{
    // A fresh temporary home for every run, with all home and XDG variables pointed at it, so no
    // saved settings or runtime folder from the user can affect the first window.
    const test::TempDir home;
    QProcess orvane;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform reads its screen from a fixture file, and QT_SCALE_FACTOR sets the
    // scale, so each case fixes both the screen and the ratio.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=%1/screens/%2").arg(QStringLiteral(ORVANE_TEST_FIXTURES), screenFile));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvane.window.info=true"));
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), QString::fromStdString(home.path().string()));
    orvane.setProcessEnvironment(environment);
    // Merged channels mean the log line is found whether it goes to standard output or to standard
    // error.
    orvane.setProcessChannelMode(QProcess::MergedChannels);
    orvane.start(QStringLiteral(ORVANE_APP_EXECUTABLE), QStringList());
    // Matches the form QDebug prints a QRect in; x and y may be negative.
    static const QRegularExpression line(QStringLiteral(R"(first geometry QRect\((-?\d+),(-?\d+) (\d+)x(\d+)\))"));
    QByteArray output;
    QRect geometry;
    // Reads until a match appears, or until no output arrives for 30 s; the output is matched
    // whole each time, so a line split across two reads is still found.
    while (geometry.isNull() && orvane.waitForReadyRead(30'000)) {
        output += orvane.readAll();
        const auto match = line.match(QString::fromUtf8(output));
        if (match.hasMatch())
            geometry = QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                             match.captured(4).toInt());
    }
    // The process is only needed until its first window is placed, so it is killed and reaped at
    // once.
    orvane.kill();
    orvane.waitForFinished(30'000);
    if (geometry.isNull())
        ADD_FAILURE() << output.toStdString();
    return geometry;
}

// Worked case: 1366 × 768 at 1 with 2 pixels of frame on each side gives y = 2 and a height of 768
// − 4 = 764. At 1.5 the screen is 911 wide, giving 911 − 4 = 907, and the height stays at the 600
// minimum.
TEST(WindowFit, TheShippedWindowOpensInsideCommonScreensAtEveryScale)
{
    // The offscreen platform frames a window with 2 device pixels on every side (1 once scaled, and one
    // more kept for rounding).
    struct Case {
        const char* screen;
        const char* scale;
        QRect expected;
    };
    const Case cases[] = {
        {"screen-1920x1200.json", "1", {450, 200, 1020, 800}},
        {"screen-1366x768.json", "1", {173, 2, 1020, 764}},
        {"screen-1280x720.json", "1", {130, 2, 1020, 716}},
        {"screen-1920x1080.json", "1.5", {130, 2, 1020, 716}},
        {"screen-2560x1440.json", "2", {130, 2, 1020, 716}},
        {"screen-1366x768.json", "1.5", {2, 2, 907, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + c.scale);
        EXPECT_EQ(firstWindowOf(QString::fromLatin1(c.screen), c.scale), c.expected);
    }
}

} // namespace
} // namespace orvane
