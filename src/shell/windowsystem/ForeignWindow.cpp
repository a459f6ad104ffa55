/*
 * Speaks the xdg-foreign protocol over Qt's own Wayland display connection. ForeignGlobals binds
 * one side's exporter or importer globals on a private event queue. ExportedWindow asks for a
 * handle for its surface, and keeps it only if a round trip delivered one, prefixed with its
 * version. ForeignParent reads that prefix, imports the handle with the matching importer, and
 * makes its own surface that toplevel's child. Each side's protocol objects sit in a private
 * struct that releases them before its ForeignGlobals member goes.
 */
#include "ForeignWindow.h"

#include "WindowSystem.h"
#include "xdg-foreign-unstable-v1-client-protocol.h"
#include "xdg-foreign-unstable-v2-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace {

// A handle names its protocol version: a v1 handle means nothing to a v2 importer.
constexpr QLatin1String kV1Prefix("v1:"), kV2Prefix("v2:");

// Qt's own connection to the compositor; null when not on Wayland.
wl_display *qtDisplay()
{
    // Null off Wayland is what makes every later step give up quietly.
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!windowSystemPlacesWindows() || !native)
        return nullptr;
    return static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
}

wl_surface *surfaceOf(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    // A window without a platform handle has no surface yet; callers treat that as nothing to do.
    if (!window || !window->handle() || !native)
        return nullptr;
    return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
}

enum class Side { Exporting, Importing };

// The compositor's xdg-foreign globals, on an event queue of our own: Qt
// reads and dispatches its queue on its own, and never sees these objects.
class ForeignGlobals
{
public:
    ForeignGlobals(wl_display *display, Side side) : m_display(display), m_side(side)
    {
        m_queue = wl_display_create_queue(display);
        m_wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        // Proxies made through the wrapper take this queue, and so do the registry and everything
        // bound from it. Qt's dispatching therefore never runs these listeners.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(m_wrapper), m_queue);
        m_registry = wl_display_get_registry(m_wrapper);
        wl_registry_add_listener(m_registry, &kRegistryListener, this);
        // One round trip delivers every global event, so the globals are bound, or stay null, by
        // the time the constructor returns.
        roundtrip();
    }
    // Bound objects go before the registry, wrapper and queue they were made through. The flush
    // sends the destroy requests before the queue is gone.
    ~ForeignGlobals()
    {
        if (exporterV2)
            zxdg_exporter_v2_destroy(exporterV2);
        if (exporterV1)
            zxdg_exporter_v1_destroy(exporterV1);
        if (importerV2)
            zxdg_importer_v2_destroy(importerV2);
        if (importerV1)
            zxdg_importer_v1_destroy(importerV1);
        wl_registry_destroy(m_registry);
        wl_proxy_wrapper_destroy(m_wrapper);
        wl_display_flush(m_display);
        wl_event_queue_destroy(m_queue);
    }
    ForeignGlobals(const ForeignGlobals &) = delete;
    ForeignGlobals &operator=(const ForeignGlobals &) = delete;

    // Sends what was asked and handles what the compositor answered.
    bool roundtrip() { return wl_display_roundtrip_queue(m_display, m_queue) >= 0; }
    wl_display *display() const { return m_display; }

    zxdg_exporter_v2 *exporterV2 = nullptr;
    zxdg_exporter_v1 *exporterV1 = nullptr;
    zxdg_importer_v2 *importerV2 = nullptr;
    zxdg_importer_v1 *importerV1 = nullptr;

private:
    // Binds version 1 of each interface, whatever version the compositor offers.
    template <typename T> T *bind(uint32_t name, const wl_interface &interface)
    {
        return static_cast<T *>(wl_registry_bind(m_registry, name, &interface, 1));
    }
    static void global(void *data, wl_registry *, uint32_t name, const char *interface, uint32_t)
    {
        auto *self = static_cast<ForeignGlobals *>(data);
        const auto is = [interface](const wl_interface &i) { return std::strcmp(interface, i.name) == 0; };
        // Only one side's globals are bound, so an exporting process holds no importer, and the
        // reverse.
        if (self->m_side == Side::Exporting) {
            // When both versions are announced, both get bound; the callers then prefer v2.
            if (is(zxdg_exporter_v2_interface))
                self->exporterV2 = self->bind<zxdg_exporter_v2>(name, zxdg_exporter_v2_interface);
            else if (is(zxdg_exporter_v1_interface))
                self->exporterV1 = self->bind<zxdg_exporter_v1>(name, zxdg_exporter_v1_interface);
        } else {
            if (is(zxdg_importer_v2_interface))
                self->importerV2 = self->bind<zxdg_importer_v2>(name, zxdg_importer_v2_interface);
            else if (is(zxdg_importer_v1_interface))
                self->importerV1 = self->bind<zxdg_importer_v1>(name, zxdg_importer_v1_interface);
        }
    }
    // A global that disappears is ignored; the bound objects stay until destruction.
    static void globalRemoved(void *, wl_registry *, uint32_t) { }
    static constexpr wl_registry_listener kRegistryListener{&global, &globalRemoved};

    wl_display *m_display;
    Side m_side;
    wl_event_queue *m_queue = nullptr;
    wl_display *m_wrapper = nullptr;
    wl_registry *m_registry = nullptr;
};

} // namespace

struct ExportedWindow::Export
{
    explicit Export(wl_display *display) : globals(display, Side::Exporting) { }
    ~Export()
    {
        if (v2)
            zxdg_exported_v2_destroy(v2);
        if (v1)
            zxdg_exported_v1_destroy(v1);
    }

    // The compositor sends the handle as an event during the round trip. The prefix records which
    // importer version can read it.
    static void handleV2(void *data, zxdg_exported_v2 *, const char *h)
    {
        static_cast<Export *>(data)->handle = kV2Prefix + QString::fromUtf8(h);
    }
    static void handleV1(void *data, zxdg_exported_v1 *, const char *h)
    {
        static_cast<Export *>(data)->handle = kV1Prefix + QString::fromUtf8(h);
    }
    static constexpr zxdg_exported_v2_listener kV2Listener{&handleV2};
    static constexpr zxdg_exported_v1_listener kV1Listener{&handleV1};

    ForeignGlobals globals; // destroyed after the exported objects
    zxdg_exported_v2 *v2 = nullptr;
    zxdg_exported_v1 *v1 = nullptr;
    QString handle;
};

ExportedWindow::ExportedWindow(QWindow *window)
{
    wl_display *display = qtDisplay();
    wl_surface *surface = display ? surfaceOf(window) : nullptr;
    if (!surface)
        return;
    auto e = std::make_unique<Export>(display);
    if (e->globals.exporterV2) {
        e->v2 = zxdg_exporter_v2_export_toplevel(e->globals.exporterV2, surface);
        zxdg_exported_v2_add_listener(e->v2, &Export::kV2Listener, e.get());
    } else if (e->globals.exporterV1) {
        e->v1 = zxdg_exporter_v1_export(e->globals.exporterV1, surface);
        zxdg_exported_v1_add_listener(e->v1, &Export::kV1Listener, e.get());
    } else {
        return;
    }
    // If the round trip fails or no handle event came, m_export stays null. e's destructor then
    // withdraws the export, and handle() stays empty.
    if (e->globals.roundtrip() && !e->handle.isEmpty())
        m_export = std::move(e);
}

ExportedWindow::~ExportedWindow() = default;

QString ExportedWindow::handle() const { return m_export ? m_export->handle : QString(); }

struct ForeignParent::Import
{
    explicit Import(wl_display *display) : globals(display, Side::Importing) { }
    ~Import()
    {
        if (v2)
            zxdg_imported_v2_destroy(v2);
        if (v1)
            zxdg_imported_v1_destroy(v1);
    }

    ForeignGlobals globals; // destroyed after the imported objects
    zxdg_imported_v2 *v2 = nullptr;
    zxdg_imported_v1 *v1 = nullptr;
};

ForeignParent::ForeignParent(QWindow *child, const QString &handle)
{
    // A handle without a known version prefix cannot be read.
    const bool v2 = handle.startsWith(kV2Prefix);
    if (!v2 && !handle.startsWith(kV1Prefix))
        return;
    // Both prefixes are three characters, so this strips either: "v1:abc" gives "abc".
    const QByteArray name = handle.mid(kV2Prefix.size()).toUtf8();
    // An empty name after the prefix, as in a bare "v2:", stops here.
    wl_display *display = name.isEmpty() ? nullptr : qtDisplay();
    wl_surface *surface = display ? surfaceOf(child) : nullptr;
    if (!surface)
        return;
    auto i = std::make_unique<Import>(display);
    // The handle's version must match an importer the compositor offers; a v2 handle is never
    // tried through v1.
    if (v2 && i->globals.importerV2) {
        i->v2 = zxdg_importer_v2_import_toplevel(i->globals.importerV2, name.constData());
        zxdg_imported_v2_set_parent_of(i->v2, surface);
    } else if (!v2 && i->globals.importerV1) {
        i->v1 = zxdg_importer_v1_import(i->globals.importerV1, name.constData());
        zxdg_imported_v1_set_parent_of(i->v1, surface);
    } else {
        return;
    }
    // The round trip sends the import and set_parent_of requests. Destroying the imported object
    // in ~Import ends the parent link, so the link lasts as long as this ForeignParent.
    if (i->globals.roundtrip())
        m_import = std::move(i);
}

ForeignParent::~ForeignParent() = default;

bool ForeignParent::isSet() const { return m_import != nullptr; }
