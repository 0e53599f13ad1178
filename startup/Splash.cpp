/*
 * Builds and shows the start-up splash window. splashLayout places the parts in twips from the
 * picture size; SplashShow checks the stored switch, loads the first file of the Splash folder,
 * applies the layout in pixels, shows the window for ShowSeconds and hides it. A click on the box
 * writes the switch at once.
 */
#include "Splash.h"

#include "AppInfo.h"
#include "CenterForm.h"
#include "FileExists.h"
#include "SettingsStore.h"
#include "StartupClock.h"
#include "StartupRoutines.h"
#include "Twips.h"
#include "WidgetBackground.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLine>
#include <QPixmap>
#include <QScreen>

#include <cmath>

namespace hostrake {

SplashLayout splashLayout(int pictureWidthTwips, int pictureHeightTwips)
{
    const int w = pictureWidthTwips;
    // The window is the picture plus a strip below it: a 4800 by 3600 twip picture gives a 4800 by
    // 3900 window.
    const int h = pictureHeightTwips + Splash::StripHeight;
    SplashLayout layout;
    layout.image1 = QRect(0, 0, w, h);
    layout.window = QRect(0, 0, w, h);
    // The box sits 20 twips above the bottom edge: with h = 3900 its top is 3900 - 375 - 20 =
    // 3505.
    layout.check1 = QRect(Splash::Check1Left, h - Splash::Check1Height - 20, Splash::Check1Width,
                          Splash::Check1Height);
    layout.lines[0] = QLine(0, 0, 0, Splash::FarEnd);
    layout.lines[1] = QLine(0, 0, Splash::FarEnd, 0);
    layout.lines[2] = QLine(w - 10, 0, w - 10, Splash::FarEnd);
    layout.lines[3] = QLine(0, h - 10, Splash::FarEnd, h - 10);
    return layout;
}

namespace {

QRect toPixels(const QRect& twips)
{
    return {twipsToPixels(twips.x()), twipsToPixels(twips.y()), twipsToPixels(twips.width()),
            twipsToPixels(twips.height())};
}

// A line one pixel wide, as a widget covering the pixels it draws.
QRect linePixels(const QLine& twips)
{
    const QPoint a(twipsToPixels(twips.x1()), twipsToPixels(twips.y1()));
    const QPoint b(twipsToPixels(twips.x2()), twipsToPixels(twips.y2()));
    // A QRect made from two points includes both, so a line from (5, 0) to (5, 40) becomes x 5,
    // width 1, height 41; normalized() orders reversed ends.
    return QRect(a, b).normalized();
}

} // namespace

Splash::Splash(SettingsStore& settings, StartupClock& clock, QString programFolder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_settings(settings)
    , m_clock(clock)
    , m_programFolder(std::move(programFolder))
{
    setWindowTitle(QStringLiteral("Form2"));
    SetBackgroundColour(*this, Qt::white);

    // Stacking from the bottom: the picture, the frame lines over it, the
    // check box on top.
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image1->setScaledContents(false);

    const QColor lineColour = QGuiApplication::palette().color(QPalette::WindowText);
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = new QWidget(this);
        m_lines[i]->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        SetBackgroundColour(*m_lines[i], lineColour);
    }

    m_check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    SetBackgroundColour(*m_check1, Qt::white);
    m_check1->setGeometry(toPixels(QRect(Check1Left, 0, Check1Width, Check1Height)));
    connect(m_check1, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

double Splash::ShowSeconds()
{
    return IsDevelopmentRun() ? 0.4 : 4.0;
}

bool Splash::ShowAgainAllows(const SettingsStore& settings)
{
    const QString stored =
        settings.value(AppInfo::settingsApplication(), AppInfo::settingsSection(), ShowAgainKey(),
                       QStringLiteral("0"));
    // Only "0" and "1" are ever written; anything that does not read as a
    // number counts as 0, so a damaged value never hides the splash for good.
    bool ok = false;
    // " 1 " reads as 1 and hides the splash, while "0.0" or "yes" lets it show.
    const double number = stored.trimmed().toDouble(&ok);
    return !ok || !std::isfinite(number) || number == 0;
}

void Splash::SplashShow()
{
    if (!ShowAgainAllows(m_settings))
        return;

    const QString folder = m_programFolder + QStringLiteral("/Splash/");
    // With an empty listing the name is empty and candidate is the folder path itself.
    const QString candidate = folder + FirstOrdinaryFile(folder);
    if (!FileExists(candidate))
        return;

    setWindowTitle(AppInfo::title());
    // A file the picture loader cannot read shows nothing; start-up goes on.
    if (!loadPicture(candidate))
        return;

    // Device-independent size, so the layout does not grow with the screen's pixel ratio.
    const QSize picture = m_image1->pixmap().deviceIndependentSize().toSize();
    const SplashLayout layout =
        splashLayout(pixelsToTwips(picture.width()), pixelsToTwips(picture.height()));
    m_image1->setGeometry(toPixels(layout.image1));
    resize(toPixels(layout.window).size());
    m_check1->setGeometry(toPixels(layout.check1));
    for (int i = 0; i < 4; ++i)
        m_lines[i]->setGeometry(linePixels(layout.lines[i]));

    show();
    CenterForm(*this);
    // Window events run during the wait, so a click on the box is stored before the window hides.
    WaitSeconds(m_clock, ShowSeconds());
    hide();
}

bool Splash::loadPicture(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    m_image1->setPixmap(QPixmap::fromImage(image));
    return true;
}

void Splash::Check1_Click()
{
    // Each click stores the new state, so unticking again writes 0 and the splash returns.
    m_settings.setValue(AppInfo::settingsApplication(), AppInfo::settingsSection(), ShowAgainKey(),
                        m_check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace hostrake
