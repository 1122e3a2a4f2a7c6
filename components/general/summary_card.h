#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// One figure card of a page's summary strip: an icon tile in the card's accent, the title, the
// value in the accent and a caption. The tile gives its room to the figures on a narrow card; the
// frame and the texts follow the theme.
class SummaryCard : public QFrame
{
    Q_OBJECT
public:
    struct Look
    {
        int tile; // the icon tile's side
        int tileRadius;
        double tileTint; // the accent's opacity behind the icon
        int narrowWidth; // below this width the tile is hidden
    };

    SummaryCard(QWidget *parent, const QString &title, const QString &iconName, Look look,
                const QString &caption = {});

    QLabel *title() const { return m_title; }
    QLabel *value() const { return m_value; }
    QLabel *caption() const { return m_caption; }
    // The value's colour and the tile's; redraws the tile only when the accent changes.
    void setAccent(const QColor &accent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    Look m_look;
    QString m_iconName;
    QColor m_accent;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_caption;
};
