#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace hostrake {

class SettingsStore;
class StartupClock;

// Where the splash's parts go for a picture of the given size, in twips.
struct SplashLayout {
    QRect window;
    QRect image1;
    QRect check1;
    // Line1..Line4 as (x1, y1) -> (x2, y2).
    QLine lines[4];
};
SplashLayout splashLayout(int pictureWidthTwips, int pictureHeightTwips);

// The start-up picture: the first picture in the "Splash" folder beside the
// program, framed by four lines, with "Hide this at next startup" below it,
// centred on the screen for a few seconds. Ticking the box keeps it hidden at
// later starts.
class Splash : public QWidget {
    Q_OBJECT

public:
    static constexpr int Check1Left = 120;
    static constexpr int Check1Width = 4215;
    static constexpr int Check1Height = 375;
    static constexpr int StripHeight = 300; // white strip below the picture
    static constexpr int FarEnd = 10000;    // line ends, cut off by the window

    Splash(SettingsStore& settings, StartupClock& clock, QString programFolder,
           QWidget* parent = nullptr);

    // Shows the splash and returns once it has been hidden again, or at once
    // when it is not to be shown.
    void SplashShow();

    // How long the splash stays up.
    static double ShowSeconds();
    // The per-user switch: true unless ShowAgain holds a number other than 0.
    static bool ShowAgainAllows(const SettingsStore& settings);
    static QString ShowAgainKey() { return QStringLiteral("ShowAgain"); }

private:
    void Check1_Click();
    bool loadPicture(const QString& path);

    SettingsStore& m_settings;
    StartupClock& m_clock;
    QString m_programFolder;
    QCheckBox* m_check1;
    QLabel* m_image1;
    QWidget* m_lines[4];
};

} // namespace hostrake
