// Filled in by the impromptu timer.
