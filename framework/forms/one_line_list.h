#pragma once
// A list box one entry high, used as a spin box: the user moves it with its scroll arrows
// (Scroll), code selects an entry (ListIndex) without raising anything.
#include <QListWidget>

namespace fw::forms {

class OneLineList : public QListWidget {
    Q_OBJECT
public:
    explicit OneLineList(QWidget *parent = nullptr);

    int ListIndex() const { return currentRow(); }
    // Selects and shows the entry; outside -1..count-1 throws.
    void SetListIndex(int index);
    // The entry shown at the top.
    int TopIndex() const;
    void SetTopIndex(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user moved the list with its arrows, the wheel or the keys.
    void Scrolled();

protected:
    // Every entry is as high as the list, so exactly one shows.
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    bool inCode_ = false;
    bool userMove_ = false;
};

} // namespace fw::forms
