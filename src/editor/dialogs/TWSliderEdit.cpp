/*
 * Puts a caption, a horizontal slider and a short number box on one grid row, named from AName,
 * and keeps the slider and the box in step both ways. The result holds pointers to the slider and
 * the box, which are owned by AParent.
 */
#include "TWSliderEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

TWSliderEdit TWSliderEdit::Make(QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& ACaption,
                                const QString& AName, int AMin, int AMax, int AValue)
{
    TWSliderEdit pair;
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QStringLiteral("Label") + AName);
    pair.Bar = new QSlider(Qt::Horizontal, AParent);
    pair.Bar->setObjectName(QStringLiteral("Track") + AName);
    pair.Bar->setRange(AMin, AMax);
    pair.Bar->setValue(AValue);
    // The box starts from the slider's value rather than AValue, so a value outside the range is
    // shown clamped. For example, 150 with a range of 0..100 shows 100.
    pair.Edit = new QLineEdit(QString::number(pair.Bar->value()), AParent);
    pair.Edit->setObjectName(QStringLiteral("Edit") + AName);
    pair.Edit->setMaxLength(3);
    // The box is wide enough for four digits plus a margin.
    pair.Edit->setMaximumWidth(pair.Edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    QSlider* bar = pair.Bar;
    QLineEdit* edit = pair.Edit;
    QObject::connect(bar, &QSlider::valueChanged, edit, [edit](int AValue) {
        // The box already holding the value (typed there) is left alone, so typing is not disturbed.
        bool ok = false;
        // Text that already parses to the value, such as "05" for 5, is left as typed. Text that
        // isn't a number, or a different number, is replaced.
        if (edit->text().toInt(&ok) != AValue || !ok)
            edit->setText(QString::number(AValue));
    });
    // textEdited fires only on user typing, not on setText, so the two handlers do not loop. The
    // slider clamps a typed number; when that changes its value, the box is rewritten with the
    // clamped number.
    QObject::connect(edit, &QLineEdit::textEdited, bar, [bar](const QString& AText) {
        bool ok = false;
        const int value = AText.trimmed().toInt(&ok);
        if (ok)
            bar->setValue(value);
    });
    AGrid->addWidget(label, ARow, 0);
    AGrid->addWidget(pair.Bar, ARow, 1);
    AGrid->addWidget(pair.Edit, ARow, 2);
    return pair;
}
