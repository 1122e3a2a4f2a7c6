// Anchors the test_support library; the helpers live beside this file.
