target_link_libraries(picture_fuzz PRIVATE tolvane_picture Qt6::Gui)
