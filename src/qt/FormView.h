#pragma once

// Shows any window model: one widget per control, bound both ways. The model is the
// truth; a widget is only set when the model's value differs from what it shows, so
// the field the operator is typing into is never clobbered.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dispatcher.h"
#include "platform/Form.h"
#include "qt/ControlViews.h"
#include "qt/FramePacer.h"

class QVBoxLayout;
class QMenuBar;

namespace zeadc {

class FormView : public QWidget {
    Q_OBJECT
  public:
    // Told the hint of the control under the mouse ("" for none).
    using HintSink = std::function<void(const std::string&)>;

    FormView(Form& form, EventDispatcher& dispatcher, FramePacer& pacer, HintSink hints,
             QWidget* parent = nullptr);
    ~FormView() override;

    Form& form() { return form_; }
    QWidget* widgetFor(const Control& control) const;
    QWidget* content() const { return content_; }
    void setMenuBar(QMenuBar* bar);
    // Runs when the window is closed, by the operator or by the program's own quit; true
    // lets it close. Without it the close box hides the window.
    std::function<bool()> onCloseBox;
    // Told after the content area was laid out anew (size changes).
    std::function<void()> onLayout;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // What the window keeps of a control it shows: when its widget was last brought up to
    // date, and whether it waits for the next text frame. The 1 ms tick changes some controls
    // twenty times a tick in all, so a change finds this without a search.
    struct Watch {
        Control* control;
        QWidget* widget;
        qint64 lastSync = -1;
        bool pending = false;
    };
    void bind(Control& control, QWidget* widget);
    // Syncs at once, or with the frame's last value when the control changed within a frame.
    void controlChanged(Watch& watch);
    void syncPending();
    void syncControl(Control& control, QWidget* widget);
    void syncForm();
    void layOutAligned();
    void reportFrame();
    void run(const std::function<void()>& handler) { dispatcher_.runEvent(handler); }

    Form& form_;
    EventDispatcher& dispatcher_;
    HintSink hints_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    std::map<const QObject*, Control*> controlsByWidget_;
    // What each control's kind shows, made once; the widgets belong to this window.
    std::map<const Control*, std::unique_ptr<ControlView>> views_;
    bool syncingForm_ = false;
    // Outlive the subscriptions, whose calls point into them.
    std::map<const Control*, Watch> watches_;
    std::vector<Watch*> pending_;
    // Dropped before the child widgets: no model change reaches a destroyed widget.
    std::vector<Subscription> subscriptions_;
    FramePacer& pacer_;
    std::unique_ptr<FramePacer::Client> frames_;
};

}  // namespace zeadc
