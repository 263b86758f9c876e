#include "dialog/ModalDialog.hpp"

#include <gtk/gtk.h>

#include <stdexcept>

// Generated from content/dialog/dialog.gresource.xml by the build.
extern "C" void tarnvel_dialog_register_resource(void);

namespace Tarnvel {

struct ModalDialog::Parts {
    GtkBuilder* builder = nullptr;
    GtkDialog* dialog = nullptr;

    GObject* object(const std::string& name) const
    {
        GObject* found = gtk_builder_get_object(builder, name.c_str());
        if (!found) {
            throw std::logic_error("the dialog has no widget named " + name);
        }
        return found;
    }
};

namespace {

bool toolkitReady()
{
    static const bool ready = [] {
        // GTK would switch the process to the user's locale, and the show
        // reads its numbers in the C locale.
        gtk_disable_setlocale();
        if (!gtk_init_check(nullptr, nullptr)) {
            return false;
        }
        tarnvel_dialog_register_resource();
        return true;
    }();
    return ready;
}

void respond(GtkButton* /*button*/, gpointer data)
{
    auto* response = static_cast<std::pair<GtkDialog*, gint>*>(data);
    gtk_dialog_response(response->first, response->second);
}

} // namespace

std::unique_ptr<ModalDialog> ModalDialog::open(const std::string& uiResource,
    const std::string& dialogName, std::string& failure)
{
    failure.clear();
    if (!toolkitReady()) {
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    GError* error = nullptr;
    parts->builder = gtk_builder_new();
    if (!gtk_builder_add_from_resource(parts->builder, uiResource.c_str(), &error)) {
        failure = "Cannot build the dialog from " + uiResource + ": " + error->message;
        g_error_free(error);
        g_object_unref(parts->builder);
        return nullptr;
    }
    GObject* dialog = gtk_builder_get_object(parts->builder, dialogName.c_str());
    if (!dialog || !GTK_IS_DIALOG(dialog)) {
        failure = "Cannot build the dialog from " + uiResource + ": it has no dialog named "
            + dialogName;
        g_object_unref(parts->builder);
        return nullptr;
    }
    // Our own reference keeps the object readable even if something outside
    // destroys the window while it runs.
    parts->dialog = GTK_DIALOG(g_object_ref(dialog));
    return std::unique_ptr<ModalDialog>(new ModalDialog(std::move(parts)));
}

ModalDialog::ModalDialog(std::unique_ptr<Parts> parts)
    : parts(std::move(parts))
{
}

ModalDialog::~ModalDialog()
{
    gtk_widget_destroy(GTK_WIDGET(parts->dialog));
    g_object_unref(parts->dialog);
    g_object_unref(parts->builder);
    // Let the toolkit take the window off the screen now: no main loop runs
    // after this to do it later.
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    gdk_display_flush(gdk_display_get_default());
}

void ModalDialog::setTabOrder(const std::string& container, const std::vector<std::string>& widgets)
{
    GList* chain = nullptr;
    for (const std::string& name : widgets) {
        chain = g_list_append(chain, parts->object(name));
    }
    // Deprecated for GTK 4's sake; in GTK 3 it is still the way to give a
    // container an order of its own.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(parts->object(container)), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
}

void ModalDialog::addListItem(const std::string& list, const std::string& text)
{
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(parts->object(list)), text.c_str());
}

void ModalDialog::selectListItem(const std::string& list, int index)
{
    gtk_combo_box_set_active(GTK_COMBO_BOX(parts->object(list)), index);
}

int ModalDialog::selectedListItem(const std::string& list) const
{
    return gtk_combo_box_get_active(GTK_COMBO_BOX(parts->object(list)));
}

void ModalDialog::setChecked(const std::string& box, bool checked)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(parts->object(box)), checked);
}

bool ModalDialog::isChecked(const std::string& box) const
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(parts->object(box)));
}

bool ModalDialog::run(const std::string& acceptButton, const std::string& cancelButton)
{
    std::pair<GtkDialog*, gint> accept{parts->dialog, GTK_RESPONSE_ACCEPT};
    std::pair<GtkDialog*, gint> cancel{parts->dialog, GTK_RESPONSE_CANCEL};
    GObject* acceptWidget = parts->object(acceptButton);
    GObject* cancelWidget = parts->object(cancelButton);
    const gulong acceptHandler = g_signal_connect(acceptWidget, "clicked", G_CALLBACK(respond), &accept);
    const gulong cancelHandler = g_signal_connect(cancelWidget, "clicked", G_CALLBACK(respond), &cancel);

    // Escape and the close box come back as GTK_RESPONSE_DELETE_EVENT.
    const gint response = gtk_dialog_run(parts->dialog);

    g_signal_handler_disconnect(acceptWidget, acceptHandler);
    g_signal_handler_disconnect(cancelWidget, cancelHandler);
    gtk_widget_hide(GTK_WIDGET(parts->dialog));
    return response == GTK_RESPONSE_ACCEPT;
}

} // namespace Tarnvel
