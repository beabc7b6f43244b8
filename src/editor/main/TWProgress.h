#pragma once

#include <QDialog>

class QLabel;

// The progress window of long work on the project (loading, saving): a title and the file it works on over a
// running bar. It is shown while the work runs on a worker thread; the window behind it takes no input meanwhile.
class TWProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TWProgress(QWidget* AParent = nullptr);

    // Shows the window with ATitle ("Загрузка проекта") and ADetail (the file name) and paints it at once.
    void Start(const QString& ATitle, const QString& ADetail);
    void Finish();

    QString Title() const;
    QString Detail() const;

private:
    QLabel* FTitle;
    QLabel* FDetail;
};
