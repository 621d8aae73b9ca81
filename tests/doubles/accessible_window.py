#!/usr/bin/python3
# A GTK window for the accessibility tests, as a user's program shows one to
# assistive technology: a text field, a ticked check box, another one not
# ticked, and a greyed-out button. The test drives it through standard
# input, one command a line, and it answers on standard output:
#   foco NOME    gives NOME the keyboard focus   -> "focado NOME"
#   centro NOME  where NOME's centre is on the screen -> "centro NOME X Y"
# NOME: campo, caixa, aviso, botao, sem_papel (a label that tells no role). It says "pronta" once its window is the
# active one, so that focus changes are told. A program's toolkit tells
# only the events some program listens to, and learns of a new listener
# from the accessibility registry a moment later; the registry's word is
# passed on ("ouvinte EVENT", "sem ouvinte EVENT"), so that a test moves the
# focus once it will be told.
import sys

import gi

gi.require_version("Atk", "1.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Atk, Gio, GLib, Gtk  # noqa: E402


def say(*words):
    print(*words, flush=True)


title = sys.argv[1] if len(sys.argv) > 1 else "Janela acessível"
window = Gtk.Window(title=title)
window.set_default_size(320, 200)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8)
box.set_border_width(12)
window.add(box)

campo = Gtk.Entry()
campo.set_text("texto inicial")
campo.get_accessible().set_name("Campo")
caixa = Gtk.CheckButton(label="Marcar tudo")
caixa.set_active(True)
aviso = Gtk.CheckButton(label="Avisar")
botao = Gtk.Button(label="Enviar")
botao.set_sensitive(False)
# An object that tells no role at all, as broken programs show some.
sem_papel = Gtk.Label(label="Sem papel")
sem_papel.get_accessible().set_role(Atk.Role.INVALID)
widgets = {"campo": campo, "caixa": caixa, "aviso": aviso, "botao": botao, "sem_papel": sem_papel}
for widget in widgets.values():
    box.pack_start(widget, False, False, 0)


def centre(widget):
    allocation = widget.get_allocation()
    x, y = widget.translate_coordinates(window, allocation.width // 2, allocation.height // 2)
    origin = window.get_window().get_origin()
    return origin[-2] + x, origin[-1] + y


def on_command(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    words = line.split()
    if len(words) == 2 and words[1] in widgets:
        widget = widgets[words[1]]
        if words[0] == "foco":
            widget.grab_focus()
            say("focado", words[1])
        elif words[0] == "centro":
            say("centro", words[1], *centre(widget))
    return True


told = False


def on_active(*_):
    global told
    if window.is_active() and not told:
        told = True
        say("pronta")


def on_registry(connection, sender, path, interface, signal, parameters, *_):
    words = {"EventListenerRegistered": "ouvinte", "EventListenerDeregistered": "sem ouvinte"}
    if signal in words:
        say(words[signal], parameters.unpack()[1])


def watch_registry():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None)
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)
    bus.signal_subscribe(None, "org.a11y.atspi.Registry", None, None, None, Gio.DBusSignalFlags.NONE,
                         on_registry)
    return bus


registry_watch = watch_registry()
window.connect("notify::is-active", on_active)
window.connect("destroy", Gtk.main_quit)
GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_command)
window.show_all()
Gtk.main()
