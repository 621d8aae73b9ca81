# A desktop program for the window and input tests: a titled window with a
# text field and a button, run by wish. What happens to it is written to
# standard output, one line each, for the test to read:
#   pronta X Y            mapped, with the button's centre at screen X, Y
#   campo: TEXT           the field's text changed
#   enter: TEXT           Enter pressed in the field
#   tecla: KEYSYM MODS    a key pressed in the field (MODS: ctrl shift alt)
#   clique / duplo        the button clicked once / twice
#   fechada               the window was asked to close (it then ends)
#   ativa / inativa       the window got or lost the keyboard
# Arguments: the title (UTF-8), then the field's first text.
encoding system utf-8
fconfigure stdout -encoding utf-8 -buffering line
wm title . [lindex $argv 0]
set campo [lindex $argv 1]
entry .e -textvariable campo -width 40
button .b -text Clique -command {puts clique}
pack .e .b -padx 8 -pady 8
# Ctrl+Insert copies, as in most desktop programs (Tk's own X bindings
# leave it to the Motif style).
event add <<Copy>> <Control-Key-Insert>
trace add variable campo write {apply {{args} {puts "campo: $::campo"}}}
bind .e <Return> {puts "enter: $campo"}
bind .e <KeyPress> {
  set mods {}
  if {%s & 4} { lappend mods ctrl }
  if {%s & 1} { lappend mods shift }
  if {%s & 8} { lappend mods alt }
  puts [string trim "tecla: %K $mods"]
}
bind .b <Double-Button-1> {puts duplo}
bind . <FocusIn> {if {"%W" eq "."} {puts ativa}}
bind . <FocusOut> {if {"%W" eq "."} {puts inativa}}
wm protocol . WM_DELETE_WINDOW {puts fechada; exit}
focus .e
.e icursor end
tkwait visibility .b
update idletasks
puts "pronta [expr {[winfo rootx .b] + [winfo width .b] / 2}] [expr {[winfo rooty .b] + [winfo height .b] / 2}]"
