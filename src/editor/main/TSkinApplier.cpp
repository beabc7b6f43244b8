#include "TSkinApplier.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryPause.h"
#include "TManagerFolder.h"
#include "TZelSon.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMetaEnum>
#include <QStyle>
#include <QStyleFactory>

namespace {

const TManagerFolderFlag SkinRoots = TManagerFolderFlag(mffAdvance | mffBase);

// A file of the skin folder, or "" when it has none.
QString SkinFile(const QString& ASkinFolder, const QString& AName)
{
    return TManagerFolder::Global().ResolveResourceName(ASkinFolder + u'/' + AName, SkinRoots);
}

// A workspace picture is stretched over the window: anything beyond a large screen's size only costs memory.
constexpr qint64 MaxBackgroundPixels = 8192LL * 8192;

bool SkinExists(const QString& ASkinFolder)
{
    return !TManagerFolder::Global().ResolveResourceName(ASkinFolder + u'/', SkinRoots).isEmpty();
}

QStyle* FusionStyle()
{
    static QStyle* const Fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    return Fusion;
}

void ReadGroup(const TZelSonTag& ATag, QPalette& APalette, std::optional<QPalette::ColorGroup> AGroup)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const TZelSonTag* tag = ATag.FirstTag(); tag; tag = tag->Next()) {
        bool known = false;
        const int role = roles.keyToValue(tag->Name().toLatin1().constData(), &known);
        if (!known || role == QPalette::NoRole || role >= QPalette::NColorRoles)
            continue;
        const std::optional<uint32_t> argb = TryStrToColorSon(tag->Value());
        if (!argb)
            continue;
        const QColor colour = QColor::fromRgba(*argb);
        if (AGroup)
            APalette.setColor(*AGroup, QPalette::ColorRole(role), colour);
        else
            APalette.setColor(QPalette::ColorRole(role), colour);
    }
}

} // namespace

QPalette TSkinApplier::ReadPalette(const TZelSonTag& ARoot, QPalette ABase)
{
    ReadGroup(ARoot, ABase, std::nullopt);
    if (const TZelSonTag* disabled = ARoot.FindTag(QStringLiteral("Disabled")))
        ReadGroup(*disabled, ABase, QPalette::Disabled);
    if (const TZelSonTag* inactive = ARoot.FindTag(QStringLiteral("Inactive")))
        ReadGroup(*inactive, ABase, QPalette::Inactive);
    return ABase;
}

QPalette TSkinApplier::Palette(const QString& ASkinFolder)
{
    const QPalette base = FusionStyle() ? FusionStyle()->standardPalette() : QPalette();
    const QString file = SkinFile(ASkinFolder, QStringLiteral("Palette.son"));
    TZelSon son;
    if (file.isEmpty() || !son.LoadFrom(file))
        return base;
    return ReadPalette(*son.Root(), base);
}

bool TSkinApplier::ApplyToApplication(const QString& ASkinFolder)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    // Setting a style repolishes every widget: only when another style is in use.
    if (QApplication::style()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Palette(ASkinFolder));
    QString sheet;
    if (const QString file = SkinFile(ASkinFolder, QStringLiteral("Skin.qss")); !file.isEmpty()) {
        QFile qss(file);
        // A style sheet is small; anything huge is not one of ours.
        if (qss.open(QIODevice::ReadOnly) && qss.size() < 1024 * 1024)
            sheet = QString::fromUtf8(qss.readAll());
    }
    if (app->styleSheet() != sheet)
        app->setStyleSheet(sheet);
    return SkinExists(ASkinFolder);
}

bool TSkinApplier::ApplyBackground(const QString& ASkinFolder, TGR32_CoreProject& AProject)
{
    TGR32_HistoryPause pause(&AProject.History());
    AProject.SetColor(TColor32(Palette(ASkinFolder).color(QPalette::Window).rgba()));
    TGR32_Bitmap& background = AProject.Background();
    // Read here rather than through the picture loader: a skin's broken picture is no missing file of a project
    // to report, and must not become the "not found" placeholder behind every page.
    QImage image;
    if (const QString file = SkinFile(ASkinFolder, QStringLiteral("Background.jpg")); !file.isEmpty()) {
        QImageReader reader(file);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() <= MaxBackgroundPixels)
            image = reader.read();
    }
    if (image.isNull())
        background.Delete();
    else
        background.SetImage(image.convertToFormat(QImage::Format_ARGB32));
    background.DoOnRebuild(); // the project redraws
    return !image.isNull();
}

bool TSkinApplier::Apply(const QString& ASkinFolder, TGR32_CoreProject* AProject)
{
    const bool found = ApplyToApplication(ASkinFolder);
    if (AProject)
        ApplyBackground(ASkinFolder, *AProject);
    return found;
}
