#pragma once
// A tab strip whose tabs wrap into further rows when the window is too narrow for one row,
// so every tab caption stays whole at any font size. Tabs carry a caption and a tool tip;
// the selection raises currentChanged, also when code changes it.
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace fw::forms {

class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    int addTab(const QString &text);
    int count() const { return int(tabs_.size()); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString &tip);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Places the tabs for width; returns the height used.
    int Arrange(int width, bool apply) const;
    QList<QAbstractButton *> tabs_;
    QButtonGroup *group_;
    int current_ = -1;
};

} // namespace fw::forms
