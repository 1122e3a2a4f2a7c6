#pragma once

#include <QAbstractButton>
#include <QString>

class QVariantAnimation;

// A button with an icon that is chosen or not, its chosen look fading in and out; the subclass
// paints it at level(). Pages pass their own fade length, and whether a hidden button takes its
// look at once.
class ChoiceButton : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        int fadeMs = 180;
        bool jumpWhileHidden = false;
    };

    ChoiceButton(const QString &text, const QString &icon, QWidget *parent, const Look &look);

    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }

protected:
    const QString &iconName() const { return m_icon; }
    // 0 plain, 1 chosen.
    double level() const { return m_level; }

private:
    QString m_icon;
    bool m_chosen = false;
    double m_level = 0;
    bool m_jumpWhileHidden;
    QVariantAnimation *m_anim;
};
