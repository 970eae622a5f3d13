/*
 * Checks ApplicationStyle and the picture readers readPictureFile and readPictureFilesAhead. Qt
 * runs slots in declaration order, so the first slot runs before any other code has read a
 * picture. That slot reads the process's memory map to confirm that drawing the style's widgets
 * and reading the demo's PNG and BMP loaded no image format plugin. The helpers build small
 * two-colour images and grab widgets in one pixel format, so that images compare exactly. The
 * other slots compare ApplicationStyle's group boxes and toolbar arrows with its base style's,
 * check that a file is read by its content whatever its name says, and check that a read-ahead
 * copy is used once.
 */
#include "common/applicationstyle.h"
#include "common/picturefile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QImageWriter>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson;

namespace {

// The image format plugins the process has loaded, read from its own memory
// map.
QStringList loadedImagePlugins()
{
    // /proc/self/maps exists only on Linux. When it cannot be opened, the list holds a single
    // marker entry, so a comparison with an empty list fails instead of passing.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("no memory map")};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The last blank-separated field of a map line is the path of the mapped file.
        const QString file = QString::fromLocal8Bit(line).section(QLatin1Char(' '), -1);
        // Qt's imageformats plugins and any libjpeg library are both counted. Each is listed once,
        // although a library maps several regions of memory.
        if ((file.contains(QLatin1String("/imageformats/")) || file.contains(QLatin1String("libjpeg")))
            && !plugins.contains(file))
            plugins << file;
    }
    return plugins;
}

QImage grabbed(QWidget &widget)
{
    // Grabs are converted to one format, so pictures drawn by two styles compare pixel by pixel.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage picture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The black top-left block over the colour makes a mirrored or shifted read compare unequal.
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::black);
    return image;
}

} // namespace

class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    // Made first, before anything else reads a picture: the program's
    // window parts (a menu bar, group boxes) and its own pictures are read
    // and drawn without Qt asking, and so loading, every image format plugin.
    // Saving a picture loads them too: the pictures are the demo's.
    void theProgramsStyleAndPicturesLoadNoImagePlugin()
    {
        // QApplication takes ownership of the style object.
        QApplication::setStyle(new ApplicationStyle);
        const QDir demo(qEnvironmentVariable("KVARTSON_DEMO_DIR"));
        const QString png = demo.filePath(QStringLiteral("Images/components/motor.png"));
        const QDir images(demo.filePath(QStringLiteral("Images")));
        // When the demo has no BMP, value(0) is empty and the path is the folder itself, which
        // fails the check below.
        const QString bmp = images.filePath(images.entryList({QStringLiteral("*.bmp")}).value(0));
        QVERIFY2(QFileInfo(png).isFile() && bmp.endsWith(QLatin1String(".bmp")), "the demo's pictures");

        QMainWindow window;
        window.setMenuBar(new QMenuBar(&window));
        window.menuBar()->addMenu(QStringLiteral("Файл"));
        auto *box = new QGroupBox(QStringLiteral("Привод"), &window);
        window.setCentralWidget(box);
        window.resize(300, 200);
        // grab() paints the window, menu bar and group box off screen, the first drawing that
        // could load a plugin.
        window.grab();
        readPictureFilesAhead({png});
        QVERIFY(!readPictureFile(png).isNull());
        QVERIFY(!readPictureFile(bmp).isNull());
        // An empty list means that none of the steps above loaded a plugin.
        QCOMPARE(loadedImagePlugins(), QStringList());
    }

    // Fusion's frame is drawn as Fusion draws it, for every kind of box.
    void groupBoxFramesAreFusionsOwn_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("titled") << QStringLiteral("Насос") << false;
        QTest::newRow("untitled") << QString() << false;
        QTest::newRow("checkable") << QStringLiteral("Клапаны") << true;
        QTest::newRow("checkable, untitled") << QString() << true;
    }

    void groupBoxFramesAreFusionsOwn()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        ApplicationStyle ours;
        // The comparison only means something when ApplicationStyle builds on Fusion, so other
        // platforms skip it.
        if (ours.baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QSKIP("the platform's style is not Fusion here");
        QImage shots[2];
        QStyle *styles[2] = {fusion.get(), &ours};
        for (int i = 0; i < 2; ++i) {
            QGroupBox box(title);
            box.setStyle(styles[i]);
            box.setCheckable(checkable);
            box.resize(220, 130);
            shots[i] = grabbed(box);
        }
        // The grab under ApplicationStyle must equal the grab under plain Fusion, pixel for pixel.
        QCOMPARE(shots[1], shots[0]);
    }

    // The menu bar's overflow arrow, read when first drawn, is the style's
    // own arrow.
    void theOverflowArrowIsTheStylesOwn()
    {
        ApplicationStyle ours;
        for (const QStyle::StandardPixmap arrow :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            // The icon from ApplicationStyle must match the base style's icon in its listed sizes
            // and in the pixels at 8, 16 and 32.
            const QIcon deferred = ours.standardIcon(arrow);
            const QIcon direct = ours.baseStyle()->standardIcon(arrow);
            QVERIFY(!deferred.isNull());
            QCOMPARE(deferred.availableSizes(), direct.availableSizes());
            for (const int size : {8, 16, 32})
                QCOMPARE(deferred.pixmap(size).toImage(), direct.pixmap(size).toImage());
        }
    }

    void picturesAreReadByWhatTheirNameSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("read");
        QTest::newRow("png") << "motor.png" << QByteArray("png") << true;
        QTest::newRow("bmp") << "A01.bmp" << QByteArray("bmp") << true;
        QTest::newRow("upper-case suffix") << "PUMP.PNG" << QByteArray("png") << true;
        // A user's picture saved under another format's name still shows.
        QTest::newRow("png named bmp") << "A02.bmp" << QByteArray("png") << true;
        QTest::newRow("no suffix") << "tank" << QByteArray("png") << true;
        QTest::newRow("not a picture") << "plate.png" << QByteArray() << false;
        QTest::newRow("missing") << "valves.png" << QByteArray("missing") << false;
    }

    void picturesAreReadByWhatTheirNameSays()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        const QImage written = picture(QSize(13, 7), Qt::darkGreen);
        // An empty format writes a text file; "missing" writes nothing at all.
        if (format.isEmpty()) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture\r\n");
        } else if (format != "missing") {
            QImageWriter writer(file, format);
            QVERIFY2(writer.write(written), qPrintable(writer.errorString()));
        }
        const QPixmap shown = readPictureFile(file);
        QCOMPARE(!shown.isNull(), read);
        if (read)
            QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32), written);
    }

    // A picture read ahead is the file as it was; taken once, a second read
    // sees the file as it is then.
    void aPictureReadAheadIsTakenOnce()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("motor.png"));
        const QString second = dir.filePath(QStringLiteral("pump.png"));
        const QString absent = dir.filePath(QStringLiteral("tank.png"));
        const QImage red = picture(QSize(9, 9), Qt::red);
        const QImage blue = picture(QSize(9, 9), Qt::blue);
        QVERIFY(red.save(first));
        QVERIFY(blue.save(second));

        // The absent file in the batch does not keep the other two from being read.
        readPictureFilesAhead({first, second, absent});
        QCOMPARE(readPictureFile(second).toImage().convertToFormat(QImage::Format_RGB32), blue);
        QVERIFY(readPictureFile(absent).isNull());
        // The first file is overwritten with blue after it was read ahead, so the next read shows
        // whether the ahead copy is still used.
        QVERIFY(blue.save(first));
        // The first read after the overwrite still gives red from the ahead copy; the second read
        // finds that copy used up and reads the blue file.
        QCOMPARE(readPictureFile(first).toImage().convertToFormat(QImage::Format_RGB32), red);
        QCOMPARE(readPictureFile(first).toImage().convertToFormat(QImage::Format_RGB32), blue);
        // A second batch while the first is unread leaves nothing behind.
        readPictureFilesAhead({first});
        readPictureFilesAhead({second});
        // Neither batch left a stale copy behind: the second file reads as blue.
        QCOMPARE(readPictureFile(second).toImage().convertToFormat(QImage::Format_RGB32), blue);
    }
};

// QTEST_MAIN builds a QApplication, which the widgets and pixmaps need.
QTEST_MAIN(PicturesTest)
#include "tst_pictures.moc"
