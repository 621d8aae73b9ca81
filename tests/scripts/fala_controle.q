* A text of only a tab or a form feed says what it is; blanks alone say
* nothing.
seja t chr "#9"
fala t
seja f chr "#12"
fala f
fala "   "
