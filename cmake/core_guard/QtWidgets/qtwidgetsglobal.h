// Found first on pos_core's include path only: every Qt Widgets header includes this one first.
#error "pos_core never includes a Qt Widgets header: such a file belongs to pos_kit or pos_ui"
